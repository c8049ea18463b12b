#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace modMain {

// The threads of a run, and the only place in Docloom that starts threads: the run makes one
// Workers and hands it to every step that works in parts. A step says what its parts are and
// gets them done; the parts run on whichever of the threads is free, the one waiting for them
// among them. With one thread nothing is started and every part runs, in order, on the thread
// that waits, so a run of one thread is the run without threads.
//
// Each started thread has open files of its own (opening and closing a page then waits on no
// other thread): a file a part opens is closed by that part.
class Workers
{
public:
    // That many threads in all, the thread that makes the Workers counted.
    explicit Workers(int threads);
    ~Workers();
    Workers(const Workers &) = delete;
    Workers &operator=(const Workers &) = delete;

    int threads() const { return int(started.size()) + 1; }

    class Parts;
    // Has work(0) up to work(count - 1) done, each exactly once, and returns when they are.
    // Parts may start parts of their own.
    void forEach(size_t count, const std::function<void(size_t part)> &work);
    // The same, returning at once: the parts begin on the free threads while the caller goes
    // on, and the rest run when it waits. What work refers to lives until then.
    Parts start(size_t count, std::function<void(size_t part)> work);

private:
    struct Job;
    void serve();
    // Runs parts of the job until none is left to begin.
    static void runParts(Job &job);

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> queue;     // jobs with parts not yet begun, oldest first
    bool closing = false;
    std::vector<std::thread> started;
};

// Work handed to the threads: wait() does the parts no thread has begun and waits for the
// others. Waited for at the latest when it goes.
class Workers::Parts
{
public:
    Parts() = default;
    Parts(Parts &&) = default;
    Parts &operator=(Parts &&other);
    ~Parts();
    void wait();

private:
    friend class Workers;
    explicit Parts(std::shared_ptr<Job> job) : job(std::move(job)) {}
    std::shared_ptr<Job> job;
};

// Calls tick every interval, after a first delay, on a thread of its own until it goes; for
// what shows a run's progress, never for the run's own work.
class Ticker
{
public:
    Ticker(std::chrono::milliseconds delay, std::chrono::milliseconds interval, std::function<void()> tick,
           std::function<void()> last);
    ~Ticker();
    // Stops the ticks and calls last once, if the ticks had begun.
    void stop();

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

} // namespace modMain
