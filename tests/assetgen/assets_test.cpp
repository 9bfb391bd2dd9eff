// Checks the generated art and sound pack in the build tree against the
// manifest the generator writes from its one name list.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/png_reader.h"

namespace {

namespace fs = std::filesystem;
const fs::path kBuild = ZZ_BINARY_DIR;

// One line of the manifest. For a sheet, w and h are the size of a single frame and may be
// fractions; the file measures w times cols by h times rows.
struct Item {
    std::string kind, name;
    double w = 0, h = 0;
    int frames = 0, cols = 0, rows = 0;
    double seconds = 0;
};

// Read on the first call and kept for the rest of the process. A manifest that cannot be opened
// gives an empty map, not an error, so a test that only loops over it would pass without checking
// anything.
const std::map<std::string, Item>& manifest() {
    static const std::map<std::string, Item> items = [] {
        std::map<std::string, Item> m;
        std::ifstream f(kBuild / "assets-manifest.txt");
        for (std::string line; std::getline(f, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> cols;
            std::stringstream ss(line);
            for (std::string c; std::getline(ss, c, '\t');) cols.push_back(c);
            // Lines without exactly eight columns are skipped silently. The columns are split at
            // tabs because names may contain spaces.
            if (cols.size() != 8) continue;
            Item it{cols[0],
                    cols[1],
                    std::stod(cols[2]),
                    std::stod(cols[3]),
                    std::stoi(cols[4]),
                    std::stoi(cols[5]),
                    std::stoi(cols[6]),
                    std::stod(cols[7])};
            // When a name appears twice, the later line wins.
            m[it.name] = it;
        }
        return m;
    }();
    return items;
}

// A file that cannot be opened gives an empty vector, which pngSize then turns down as too short.
std::vector<uint8_t> readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Reads a big-endian number, the byte order of both PNG and QuickTime. The bytes are widened
// before the shift, since a plain int could not hold a high byte shifted by 24.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Width and height from a PNG's IHDR chunk; false when it is no PNG.
bool pngSize(const uint8_t* d, size_t n, int& w, int& h) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes cover the signature (8), the chunk's length and type (4 each), and the width and
    // height (4 each). The length is tested first so that the comparisons stay inside the buffer.
    if (n < 24 || std::memcmp(d, sig, 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    w = static_cast<int>(be32(d + 16));
    h = static_cast<int>(be32(d + 20));
    return true;
}

bool pngSize(const fs::path& p, int& w, int& h) {
    auto d = readFile(p);
    return pngSize(d.data(), d.size(), w, h);
}

std::string variant(const std::string& name, const std::string& suffix) {
    auto dot = name.rfind('.');
    return name.substr(0, dot) + suffix + name.substr(dot);
}

TEST(AssetPack, NamesTheGameUsesAreAllThere) {
    // The names must match the files letter for letter, with their odd spellings and double
    // spaces.
    std::vector<std::string> names = {
        "assets/enough Shell.png",    "assets/not enough_kuang.png",
        "assets/SINGLE USE.png",      "assets/333_06.png",
        "assets/score_OPENFEINT.png", "assets/main_bg.png",
        "assets/round05.png",         "assets/icon.png",
        "assets/tivquonn_90.png",     "assets/veskoDrumkinFree.png",
        "music/buttton_others.mp3",   "music/whale of force  tool.mp3",
        "music/Squid expansion.mp3",  "music/new scores.mp3",
        "music/movies.mov",
    };
    // Both ends are included, and the number is added without padding.
    auto family = [&](const std::string& prefix, int from, int to) {
        for (int i = from; i <= to; ++i) names.push_back(prefix + std::to_string(i) + ".png");
    };
    family("assets/help_", 1, 3);
    family("assets/skill_", 1, 5);
    family("assets/game_jiqiren_smallIcon_", 1, 5);
    family("assets/game_jiqiren_", 1, 5);
    family("assets/gameover_", 1, 5);
    family("assets/bg_0", 1, 11);  // bg_01 .. bg_09, bg_010, bg_011
    family("assets/round0", 1, 5);
    for (const auto& n : names) {
        EXPECT_TRUE(manifest().count(n)) << n << " missing from the manifest";
        EXPECT_TRUE(fs::exists(kBuild / n)) << n;
    }
    EXPECT_TRUE(fs::exists(kBuild / "assets-overview.png"));
}

TEST(AssetPack, EveryImageHasItsSizeAndBothVariants) {
    ASSERT_FALSE(manifest().empty()) << "no manifest in " << kBuild;
    const std::pair<const char*, double> variants[] = {{"", 1.0}, {"@2x", 2.0}, {"@0.5x", 0.5}};
    for (const auto& [name, it] : manifest()) {
        if (it.kind != "image" && it.kind != "sheet") continue;
        for (const auto& [suffix, scale] : variants) {
            const fs::path file = kBuild / variant(name, suffix);
            int w = 0, h = 0;
            ASSERT_TRUE(pngSize(file, w, h)) << file << " is no PNG";
            // Halves round away from zero: a full width of 217 is 108.5 at half scale, and the
            // file must be 109 wide.
            EXPECT_EQ(w, std::lround(it.w * it.cols * scale)) << file;
            EXPECT_EQ(h, std::lround(it.h * it.rows * scale)) << file;
        }
    }
}

// The game reads its own pictures with its reader, in bands on several
// threads; every one must come out as a general PNG decoder reads it.
TEST(AssetPack, EveryPictureReadsTheSameByTheGameAsBySdlImage) {
    size_t read = 0;
    // The variants lie in the same folder, so the @2x and @0.5x files are compared too.
    for (const auto& e : fs::directory_iterator(kBuild / "assets")) {
        if (e.path().extension() != ".png") continue;
        SCOPED_TRACE(e.path().filename().string());
        auto bytes = readFile(e.path());
        eng::sdl::PixelRows rows;
        ASSERT_TRUE(eng::sdl::readPng(bytes.data(), bytes.size(), rows, 4));
        SDL_Surface* raw = IMG_Load(e.path().c_str());
        ASSERT_NE(raw, nullptr);
        // The comparison below is on raw bytes, so the decoded picture is first brought into one
        // fixed 32-bit layout.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        ASSERT_EQ(s->w, rows.w());
        ASSERT_EQ(s->h, rows.h());
        // Goes row by row because the two buffers may have different pitches; only the bytes of a
        // row in the game's buffer are compared.
        for (int y = 0; y < s->h; ++y)
            ASSERT_EQ(std::memcmp(static_cast<const uint8_t*>(s->pixels) + y * s->pitch, rows.data() + y * rows.pitch(),
                                  size_t(rows.pitch())),
                      0)
                << "row " << y;
        SDL_FreeSurface(s);
        ++read;
    }
    // Guards against a nearly empty folder, where the loop would pass with little or nothing
    // compared.
    EXPECT_GT(read, 100u);
}

struct SheetCase {
    const char* name;
    double fw, fh;
    int frames;
};

// Frame sizes and counts are written out here apart from the manifest, so a change in the
// generator shows up as a failure.
const SheetCase kSheets[] = {
    {"assets/dot.png", 135, 116, 6},
    {"assets/bubble.png", 135, 116, 6},
    {"assets/game_jiqiren_1.png", 82, 106, 5},
    {"assets/game_jiqiren_4.png", 84, 88, 4},
    {"assets/game_jiqiren_2.png", 147, 125, 6},
    {"assets/game_jiqiren_5.png", 176, 152, 8},
    {"assets/game_jiqiren_3.png", 90, 106, 8},
    {"assets/squid.png", 70, 94, 9},
    {"assets/bomb.png", 90, 90, 7},
    {"assets/specialEffects_green.png", 108.5, 147, 14},
    {"assets/specialEffects_yellow.png", 167.5, 314, 15},
};

TEST(AssetPack, SheetsAreGridsOfTheirFrames) {
    for (const auto& s : kSheets) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(manifest().count(s.name));
        const Item& it = manifest().at(s.name);
        EXPECT_EQ(it.kind, "sheet");
        EXPECT_EQ(it.w, s.fw);
        EXPECT_EQ(it.h, s.fh);
        EXPECT_EQ(it.frames, s.frames);
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(kBuild / s.name, w, h));
        // Cutting by frame size in reading order must find exactly this grid.
        const int cols = static_cast<int>(std::floor(w / s.fw + 1e-9));
        // The small addition keeps floor from losing a row when the division lands just below a
        // whole number.
        const int rows = static_cast<int>(std::floor(h / s.fh + 1e-9));
        EXPECT_EQ(cols, it.cols);
        EXPECT_EQ(rows, it.rows);
        // Together with the next check this allows only as many rows as needed. With 14 frames in
        // 5 columns, 3 rows pass (15 cells, 10 without the last row), while a fourth row fails
        // because 15 is not below 14.
        EXPECT_GE(cols * rows, s.frames);
        EXPECT_LT((rows - 1) * cols, s.frames) << "a whole empty row";
        // The file's width is a whole number, so frames 108.5 wide can meet this only with an even
        // number of columns.
        EXPECT_DOUBLE_EQ(w, cols * s.fw) << "frames fill the width exactly";
    }
}

TEST(AssetPack, SheetFramesAreDrawnAndAllDiffer) {
    for (const auto& s : kSheets) {
        SCOPED_TRACE(s.name);
        SDL_Surface* raw = IMG_Load((kBuild / s.name).c_str());
        ASSERT_NE(raw, nullptr) << IMG_GetError();
        // RGBA32 fixes the order of the bytes in memory on every platform, so the alpha value is
        // at offset 3 of a pixel.
        SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        ASSERT_NE(img, nullptr);
        const int cols = static_cast<int>(std::floor(img->w / s.fw + 1e-9));
        std::set<size_t> looks;
        for (int f = 0; f < s.frames; ++f) {
            // Both edges are rounded from exact multiples, so neighbouring frames share an edge
            // without gap or overlap: at a width of 108.5 the first covers 0 to 108 and the second
            // 109 to 216.
            const int x0 = static_cast<int>(std::lround((f % cols) * s.fw));
            const int x1 = static_cast<int>(std::lround((f % cols + 1) * s.fw));
            // The integer division is intended: it gives the row of the frame.
            const int y0 = static_cast<int>(std::lround((f / cols) * s.fh));
            const int y1 = static_cast<int>(std::lround((f / cols + 1) * s.fh));
            size_t hash = 1469598103934665603ull, drawn = 0;
            for (int y = y0; y < y1; ++y) {
                const uint8_t* row = static_cast<const uint8_t*>(img->pixels) + y * img->pitch;
                for (int x = x0; x < x1; ++x) {
                    uint32_t px;
                    std::memcpy(&px, row + x * 4, 4);
                    // The hash carries over from pixel to pixel, so the order of the colours
                    // counts as well as the colours themselves.
                    hash = (hash ^ px) * 1099511628211ull;
                    // Nearly transparent pixels do not count as drawn.
                    if (row[x * 4 + 3] > 24) ++drawn;
                }
            }
            EXPECT_GT(drawn, size_t(50)) << "frame " << f + 1 << " is empty";
            looks.insert(hash);
        }
        // The set keeps equal hashes once, so it ends up smaller than the frame count when two
        // frames match.
        EXPECT_EQ(looks.size(), size_t(s.frames)) << "two frames look the same";
        SDL_FreeSurface(img);
    }
}

// Opens the audio device once for all tests of the suite.
class SoundPack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must come before SDL_Init, which picks the driver. The dummy driver lets the test run on
        // a machine without a sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
};

TEST_F(SoundPack, EverySoundDecodesAtItsLengthWithoutClipping) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The device may be opened with other values than those asked for, so the real ones are read
    // back. The format is asserted because the samples are read as 16-bit integers below.
    ASSERT_NE(Mix_QuerySpec(&freq, &format, &channels), 0);
    ASSERT_EQ(format, AUDIO_S16SYS);
    int sounds = 0;
    for (const auto& [name, it] : manifest()) {
        if (it.kind != "sound") continue;
        SCOPED_TRACE(name);
        ++sounds;
        const std::string path = (kBuild / name).string();
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        // Counts the samples of all channels together, hence the division by both channels and
        // rate: in stereo at 44100 Hz, 176400 bytes are 88200 samples, or one second.
        const size_t samples = chunk->alen / sizeof(int16_t);
        const double seconds = static_cast<double>(samples) / channels / freq;
        EXPECT_NEAR(seconds, it.seconds, 0.03);
        const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        int peak = 0;
        // The sample is widened before abs, so -32768 becomes 32768 and counts as clipped.
        for (size_t i = 0; i < samples; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_GT(peak, 8000) << "too quiet";
        Mix_FreeChunk(chunk);
        // Loads the same file a second time as music, which SDL_mixer handles apart from chunks.
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        EXPECT_NE(music, nullptr) << Mix_GetError();
        if (music) Mix_FreeMusic(music);
    }
    // An exact count, so a sound added to or removed from the pack needs a change here.
    EXPECT_EQ(sounds, 14);
    for (const char* loop : {"music/background_all.mp3", "music/bg_music_1.mp3", "music/bg_music_2.mp3"}) {
        ASSERT_TRUE(manifest().count(loop)) << loop;
        EXPECT_GE(manifest().at(loop).seconds, 30.0) << loop;
        EXPECT_LE(manifest().at(loop).seconds, 60.0) << loop;
    }
}

// The intro movie: a QuickTime file whose sample table points at PNG frames.
TEST(AssetPack, MovieIsQuickTimeWithPngFrames) {
    ASSERT_TRUE(manifest().count("music/movies.mov"));
    const Item& it = manifest().at("music/movies.mov");
    const auto d = readFile(kBuild / "music/movies.mov");
    ASSERT_GT(d.size(), size_t(16));
    // A box starts with its size in four bytes, followed by its type in four letters.
    EXPECT_EQ(std::string(d.begin() + 4, d.begin() + 8), "ftyp");
    std::map<std::string, size_t> at;  // first box of each type, by offset of its payload
    // Visits the boxes that lie side by side in a range and calls itself for the five container
    // types, whose payload is again a list of boxes.
    std::function<void(size_t, size_t)> walk = [&](size_t from, size_t to) {
        for (size_t p = from; p + 8 <= to;) {
            size_t size = be32(&d[p]);
            std::string type(d.begin() + static_cast<long>(p) + 4, d.begin() + static_cast<long>(p) + 8);
            // A size below 8 cannot even cover the header, and 0 would keep the loop in place
            // forever. The special sizes 0 and 1 of the format therefore end the walk too.
            if (size < 8 || p + size > to) return;
            if (!at.count(type)) at[type] = p + 8;
            if (type == "moov" || type == "trak" || type == "mdia" || type == "minf" || type == "stbl")
                walk(p + 8, p + size);
            p += size;
        }
    };
    walk(0, d.size());
    // Asserted before the offsets are used, because at[] would quietly add a missing type with
    // offset 0.
    for (const char* box : {"mdat", "moov", "mvhd", "tkhd", "stsd", "stsz", "stco"}) ASSERT_TRUE(at.count(box)) << box;
    // In the payload, version and flags, the entry count and the entry's size take 12 bytes; the
    // format name follows, padded with a space to four letters.
    EXPECT_EQ(
        std::string(d.begin() + static_cast<long>(at["stsd"]) + 12, d.begin() + static_cast<long>(at["stsd"]) + 16),
        "png ");
    const size_t stsz = at["stsz"];
    // The payload holds version and flags, a common size and then the count at offset 8; the table
    // of sizes, four bytes each, begins at offset 12.
    const uint32_t count = be32(&d[stsz + 8]);
    EXPECT_EQ(count, static_cast<uint32_t>(it.frames));
    // Takes only the first chunk's offset, counted from the start of the file. The frames must
    // follow one another from there, as the loop moves on by each frame's size.
    size_t offset = be32(&d[at["stco"] + 8]);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t size = be32(&d[stsz + 12 + 4 * i]);
        // Checked before the frame is read, so a wrong size in the table cannot lead past the end
        // of the data.
        ASSERT_LE(offset + size, d.size());
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(&d[offset], size, w, h)) << "frame " << i + 1;
        EXPECT_EQ(w, static_cast<int>(it.w));
        EXPECT_EQ(h, static_cast<int>(it.h));
        offset += size;
    }
}

}  // namespace
