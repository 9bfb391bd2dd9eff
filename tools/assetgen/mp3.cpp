/*
 * Encodes a mono float track to MP3 wholly in memory: the encoder is configured, fed in blocks,
 * flushed, and then the placeholder at the front of the output is overwritten with the finished
 * info frame. That last step has to follow the flush, when the totals are known. A rejected setup
 * or a failed block returns an empty vector, and the encoder is closed on each path once it
 * exists.
 */
#include "tools/assetgen/mp3.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace assetgen {

std::vector<uint8_t> encodeMp3(const std::vector<float>& mono, int rate, int kbps) {
    std::vector<uint8_t> out;
    lame_t gf = lame_init();
    if (!gf) return out;
    lame_set_num_channels(gf, 1);
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_mode(gf, MONO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 5);
    lame_set_bWriteVbrTag(gf, 1);            // the info frame carries delay and padding
    lame_set_write_id3tag_automatic(gf, 0);  // no tags: nothing that could vary
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        std::fprintf(stderr, "assetgen: lame rejected %d Hz at %d kbps\n", rate, kbps);
        return out;
    }
    const int chunk = 8192;
    // LAME's worst case for a block is 1.25 bytes a sample plus 7200, here 17440.
    std::vector<unsigned char> buf(static_cast<size_t>(chunk * 5 / 4 + 7200));
    for (size_t pos = 0; pos < mono.size(); pos += chunk) {
        int n = static_cast<int>(std::min<size_t>(chunk, mono.size() - pos));
        // Zero bytes is a normal result while LAME is still filling a frame.
        int got = lame_encode_buffer_ieee_float(gf, mono.data() + pos, mono.data() + pos, n, buf.data(),
                                                static_cast<int>(buf.size()));
        if (got < 0) {
            lame_close(gf);
            return {};
        }
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    int got = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (got > 0) out.insert(out.end(), buf.begin(), buf.begin() + got);
    // The first frame was written as a placeholder; fill in the real tag.
    unsigned char tag[2880];
    size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= out.size()) std::memcpy(out.data(), tag, tagSize);
    lame_close(gf);
    return out;
}

}  // namespace assetgen
