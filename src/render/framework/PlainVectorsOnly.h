#pragma once

// While one lives, every step that picks its vector instructions by the processor takes its
// plain version instead, the one a processor without the wider instructions runs: a machine
// that has them can then test that fallback too. Any thread may hold one; they nest.
class PlainVectorsOnly
{
public:
    PlainVectorsOnly();
    ~PlainVectorsOnly();
    PlainVectorsOnly(const PlainVectorsOnly&) = delete;
    PlainVectorsOnly& operator=(const PlainVectorsOnly&) = delete;

    static bool Held();
};
