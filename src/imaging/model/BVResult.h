#pragma once

// The outcome of a pooled render, resize or pyramid run. Only four codes exist; a result
// made from any other int is folded onto them, so codes from foreign layers (the
// resampling jobs, system error numbers) never leak out as unknown values.
class BVResult
{
public:
    static constexpr int Success = 0;
    static constexpr int Aborted = 1;
    static constexpr int Failed = -1;
    static constexpr int OutOfMemory = -108;

    BVResult() = default;
    // Implicit on purpose: every place that returns an int code returns a BVResult.
    BVResult(int code);

    int Code() const { return code; }

    friend bool operator==(const BVResult& a, const BVResult& b) { return a.code == b.code; }
    friend bool operator!=(const BVResult& a, const BVResult& b) { return a.code != b.code; }

private:
    int code = Success;
};
