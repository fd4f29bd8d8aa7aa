/*
 * Decodes the input as a sound and checks the format and samples of the result; input that does
 * not decode is accepted silently.
 */
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "fuzz/entries/fuzz_entries.h"

namespace fuzzing {

void ReadSound(Bytes input) {
    const auto clip = engine::DecodeAudioClip(input, "fuzz");
    if (!clip) return;
    // What the mixer's thread takes for granted of a clip.
    if (clip->Channels() < 1 || clip->Channels() > 2 || clip->SampleRate() < 1)
        Violated("a clip has one or two channels at a positive rate");
    // The channel count is the divisor here, so its check has to come first.
    if (clip->Samples().size() % static_cast<size_t>(clip->Channels()) != 0)
        Violated("a clip holds whole frames");
    // The range test is negated so that NaN fails it as well.
    for (float s : clip->Samples())
        if (!(s >= -1.0f && s <= 1.0f)) Violated("samples lie in [-1, 1]");
}

}  // namespace fuzzing
