/*
 * The encoder is set up for variable bitrate, its three header packets are written, and the
 * samples then go through in chunks: analysis blocks become packets, packets become pages, and
 * pages are appended to the returned string. A zero-length write ends the input, and the loop runs
 * until the closing page is out.
 */
#pragma once
// Encodes float PCM (interleaved, -1..1) as an Ogg Vorbis file in memory
// with libvorbisenc. Used by the sound generator and by the audio tests for
// their fixture files.
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// Empty on failure (an unsupported channel count or rate).
inline std::string EncodeOggVorbis(const float* interleaved, long frames, int channels, int rate, float quality = 0.3f,
                                   int serial = 12345) {
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        // At this point only the info struct has been initialized, so it alone is cleared.
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "korrin sound generator");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_page og;
    ogg_packet op;
    const auto writePage = [&out](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    };
    {
        ogg_packet header, comments, code;
        // Decoders need these three packets first and in this order. Flushing, rather than waiting
        // for full pages, makes the audio start on a page of its own.
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &code);
        while (ogg_stream_flush(&os, &og) != 0) writePage(og);
    }
    const long chunk = 4096;
    long done = 0;
    bool eos = false;
    while (!eos) {
        // 10000 frames go in as 4096, 4096 and 1808; the next pass gets 0 and signals the end.
        const long n = frames - done < chunk ? frames - done : chunk;
        if (n > 0) {
            // The encoder wants one array per channel, so the samples are de-interleaved into its
            // buffer.
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = interleaved[(done + i) * channels + c];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here because the bitrate calls below deliver it.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    writePage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n <= 0 && !eos) {
            // Everything handed over: flush what the stream still holds.
            while (ogg_stream_flush(&os, &og) != 0) writePage(og);
            eos = true;
        }
    }
    // Torn down in reverse of setup, since the block depends on the DSP state and that on the
    // info.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
