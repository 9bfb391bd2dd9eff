/*
 * Fills the field upward from its newest node, either with one plain node of the starting chain or
 * with whole rows of drawn kinds. Both ways start from the last entry of the node list and do
 * nothing while it is empty, so a first node must be there already.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/system/log.h"
#include "engine/system/random.h"
#include "game/climb.h"
#include "game/nodeField.h"
#include "game/runState.h"

namespace gameView {
namespace {

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

// A whole number within 10 units of v.
float near(float v) { return float(eng::randomInt(int(std::ceil(v - 10)), int(std::floor(v + 10)))); }

}  // namespace

eng::Ref<game::Node> createNode(game::Kind kind, float x, float y) { return nodeField::createNode(kind, x, y); }

eng::Ref<game::Node> createNode(std::string_view kind, float x, float y) {
    if (std::optional<game::Kind> k = game::kindFromName(kind)) return createNode(*k, x, y);
    eng::log("[gameView] createNode: unknown kind \"" + std::string(kind) + "\"");
    return {};
}

void createChainNode() {
    const game::FieldList<game::Node>& nodes = run().field.nodes();
    const game::Node* newest = nodes.empty() ? nullptr : nodes.back().get();
    if (!newest) return;
    const float nx = newest->x, ny = newest->y;
    // The point 20 above always qualifies and about one draw in ten does;
    // the cap only guards against a broken generator.
    for (int tries = 0; tries < 100000; ++tries) {
        const float x = float(eng::randomInt(0, int(W())));
        const float y = float(eng::randomInt(0, std::max(0, int(ny)))) - 20;
        const float d2 = (x - nx) * (x - nx) + (y - ny) * (y - ny);
        // Compares squares: the point must lie more than 5 and less than 120 units away, and above
        // the newest node.
        if (d2 < kChainStep * kChainStep && d2 > 25 && y < ny) {
            createNode(game::Kind::Normal, x, y);
            return;
        }
    }
    createNode(game::Kind::Normal, nx, ny - 20);
}

void createRows(float, float y0) {
    const game::FieldList<game::Node>& nodes = run().field.nodes();
    const game::Node* newest = nodes.empty() ? nullptr : nodes.back().get();
    if (!newest) return;
    const float w = W(), h = H();
    int row = 0;
    // The start is read once, so nodes added below do not shift it. With h 480, y0 0 and the
    // newest at 100, rows run from 40 down to -440 in steps of 60.
    for (float y = newest->y - h / 8; y >= y0 - h; y -= h / 8, ++row) {
        // Odd rows move by half of the w / 5 column gap.
        const float shift = row % 2 == 0 ? 0 : w / 10;
        for (int c = 0; c <= 10; ++c) {
            // Columns run right to left, from 1.5 w to -0.5 w, half a screen beyond either edge.
            const float x = 1.5f * w - float(c) * w / 5;
            // Leaves out 18 places in 100.
            if (eng::randomInt(0, 99) <= 17) continue;
            const float nx = near(x) + shift;
            const float ny = near(y);
            createNode(nodeField::drawKind(), nx, ny);
        }
    }
}

}  // namespace gameView
