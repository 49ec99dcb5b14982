#pragma once
// A source of synthesized 16-bit signed mono samples.
class SampleGenerator {
public:
    virtual ~SampleGenerator() = default;
    // Writes up to `samples` samples; the bytes written (samples x 2), 0
    // when already finished.
    virtual int Generate(short* out, int samples) = 0;
    // No more sound will come.
    virtual bool IsFinished() = 0;
    virtual int GetSampleRate() { return 44100; }
};
