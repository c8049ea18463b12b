/*
 * Shares the numbered parts of a job between a pool of threads and the thread that waits for them.
 * Pool threads and waiter claim parts through one atomic counter, and whoever reports the last
 * part done wakes the waiter. A separate timer thread calls a function at intervals until it is
 * stopped.
 */
#include "workers.h"

#include <sched.h>

#include <atomic>

namespace modMain {

struct Workers::Job
{
    std::function<void(size_t)> work;
    size_t count = 0;
    std::atomic<size_t> next{0};    // the next part to begin
    std::mutex mutex;
    std::condition_variable finished;
    size_t done = 0;                // parts ended, under mutex
};

Workers::Workers(int threads)
{
    // Counts from 1 because the calling thread is one of them: 4 starts three, 1 starts none.
    for (int i = 1; i < threads; ++i)
        started.emplace_back(&Workers::serve, this);
}

Workers::~Workers()
{
    {
        const std::lock_guard lock(mutex);
        closing = true;
    }
    wake.notify_all();
    for (std::thread &thread : started)
        thread.join();
}

void Workers::runParts(Job &job)
{
    size_t ended = 0;
    // Each index goes to one thread. With count 3 and two threads, both also draw a number past
    // the end, leaving next at 5.
    for (size_t part; (part = job.next++) < job.count; ++ended)
        job.work(part);
    if (ended == 0)
        return;
    bool all = false;
    {
        const std::lock_guard lock(job.mutex);
        job.done += ended;
        all = job.done == job.count;
    }
    if (all)
        job.finished.notify_all();
}

void Workers::serve()
{
    ::unshare(CLONE_FILES);
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex);
            for (;;) {
                // A job leaves the queue once its parts are all claimed, though some may still
                // run; the shared pointers keep it alive.
                while (!queue.empty() && queue.front()->next >= queue.front()->count)
                    queue.pop_front();
                if (!queue.empty() || closing)
                    break;
                wake.wait(lock);
            }
            // Closing alone ends no thread: jobs still queued are begun first.
            if (queue.empty())
                return;
            job = queue.front();
        }
        runParts(*job);
    }
}

Workers::Parts Workers::start(size_t count, std::function<void(size_t)> work)
{
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->count = count;
    if (!started.empty() && count > 0) {
        {
            const std::lock_guard lock(mutex);
            queue.push_back(job);
        }
        if (count == 1)
            wake.notify_one();
        else
            wake.notify_all();
    }
    return Parts(std::move(job));
}

void Workers::forEach(size_t count, const std::function<void(size_t)> &work)
{
    if (started.empty() || count == 1) {
        for (size_t part = 0; part < count; ++part)
            work(part);
        return;
    }
    start(count, work).wait();
}

Workers::Parts &Workers::Parts::operator=(Parts &&other)
{
    wait();
    job = std::move(other.job);
    return *this;
}

Workers::Parts::~Parts()
{
    wait();
}

void Workers::Parts::wait()
{
    if (!job)
        return;
    // Helping first lets a part wait for parts of its own even when every pool thread is busy.
    runParts(*job);
    std::unique_lock lock(job->mutex);
    job->finished.wait(lock, [this] { return job->done == job->count; });
    lock.unlock();
    job.reset();
}

Ticker::Ticker(std::chrono::milliseconds delay, std::chrono::milliseconds interval, std::function<void()> tick,
               std::function<void()> last)
{
    thread = std::thread([this, delay, interval, tick = std::move(tick), last = std::move(last)] {
        std::unique_lock lock(mutex);
        // True means stopped during the delay, so neither tick nor last is called.
        if (wake.wait_for(lock, delay, [this] { return stopping; }))
            return;
        // The mutex is held during tick, so stop() waits for a running tick, and tick must not
        // call stop().
        do
            tick();
        while (!wake.wait_for(lock, interval, [this] { return stopping; }));
        last();
    });
}

Ticker::~Ticker()
{
    stop();
}

void Ticker::stop()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

} // namespace modMain
