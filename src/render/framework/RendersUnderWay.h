#pragma once

#include <functional>
#include <memory>
#include <mutex>

// The renders of one pipeline under way, each from before its first stage to after its
// last. What the pipeline keeps from one render for the next (a layer's texture) is read by
// the stages of a render without a lock; another thread may let go of it only while no
// render is under way, and none begins until it has. Thread-safe.
class RendersUnderWay
{
    struct State
    {
        std::mutex lock;
        int count = 0;
    };

public:
    // One render under way while it lives. It may outlive the pipeline.
    class Mark
    {
    public:
        Mark() = default;
        explicit Mark(std::shared_ptr<State> state);
        Mark(Mark&& other) noexcept = default;
        Mark& operator=(Mark&& other) noexcept;
        ~Mark();
        Mark(const Mark&) = delete;
        Mark& operator=(const Mark&) = delete;

    private:
        void End();

        std::shared_ptr<State> state;
    };

    // Marks a render under way, waiting for a letGo of WhileNone that runs.
    Mark Begin();
    // Runs letGo unless a render is under way; no render begins until it is done.
    void WhileNone(const std::function<void()>& letGo);

private:
    std::shared_ptr<State> state = std::make_shared<State>();
};
