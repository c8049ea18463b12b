#include "pagepipeline.h"

#include "modmisc.h"

#include <QFile>
#include <QHash>

#include <sched.h>

#include <algorithm>


namespace modMain {

struct PagePipeline::Job
{
    QByteArray name;
    bool safe = false;
    QByteArray topic, element, attribute;
    pugi::xml_node node;
    bool isDefault = false;
    size_t writer = 0;
    toolkit::WriteOutcome outcome = toolkit::WriteOutcome::Failed;
};

struct PagePipeline::Batch
{
    std::vector<Job> jobs;
    size_t writersLeft = 0;
};

namespace {
// Each thread's share of a batch; fewer pages would wake the threads for too little work.
constexpr size_t pagesPerThread = 32;
} // namespace

PagePipeline::PagePipeline(const modXml::IdIndex &ids, const QByteArray &pageTemplate, const QString &helpFolder,
                           int workers, int window, std::atomic<qint64> *written,
                           RunReport &report)
    : ids(ids), pageTemplate(pageTemplate), helpFolder(helpFolder), nativeFolder(QFile::encodeName(helpFolder)),
      batchSize(pagesPerThread * size_t(std::max(1, workers))),
      window(std::max<size_t>(2, size_t(std::max(1, window)) / batchSize)), written(written), report(report),
      writeQueues(size_t(std::max(1, workers)))
{
    for (size_t i = 0; i < writeQueues.size(); ++i)
        threads.emplace_back(&PagePipeline::write, this, i);
}

PagePipeline::~PagePipeline()
{
    if (!threads.empty())
        finish();
}

void PagePipeline::add(const QByteArray &name, bool safe, const QByteArray &topic, const QByteArray &element,
                       const QByteArray &attribute, pugi::xml_node node, bool isDefault)
{
    if (!filling) {
        filling = std::make_shared<Batch>();
        filling->jobs.reserve(batchSize);
    }
    Job &job = filling->jobs.emplace_back();
    job.name = name;
    job.safe = safe;
    job.topic = topic;
    job.element = element;
    job.attribute = attribute;
    job.node = node;
    job.isDefault = isDefault;
    // One path always goes to the same writer, which keeps its pages in order.
    job.writer = qHash(name) % writeQueues.size();
    if (filling->jobs.size() == batchSize)
        submit();
}

void PagePipeline::submit()
{
    std::shared_ptr<Batch> batch = std::move(filling);
    batch->writersLeft = writeQueues.size();
    unreported.push_back(batch);
    {
        std::unique_lock lock(mutex);
        roomToAdd.wait(lock, [this] { return inFlight < window; });
        ++inFlight;
        for (auto &queue : writeQueues)
            queue.push_back(batch);
    }
    toWrite.notify_all();
    reportWritten(false);
}

void PagePipeline::reportWritten(bool all)
{
    while (!unreported.empty()) {
        if (!all) {
            const std::lock_guard lock(mutex);
            if (unreported.front()->writersLeft > 0)
                return;
        }
        for (const Job &job : unreported.front()->jobs)
            report.noteWritten(job.outcome, report.needsPath(job.outcome)
                                                ? helpFolder + QLatin1Char('/') + QFile::decodeName(job.name)
                                                : QString());
        unreported.pop_front();
    }
}

void PagePipeline::write(size_t writer)
{
    std::deque<std::shared_ptr<Batch>> &queue = writeQueues[writer];
    // Open files of the thread's own: opening and closing a page then waits on no other thread.
    ::unshare(CLONE_FILES);
    const toolkit::WriteFolder folder(nativeFolder);
    for (;;) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock lock(mutex);
            toWrite.wait(lock, [&] { return !queue.empty() || closing; });
            if (queue.empty())
                return;
            batch = std::move(queue.front());
            queue.pop_front();
        }
        qint64 done = 0;
        for (Job &job : batch->jobs) {
            if (job.writer != writer)
                continue;
            if (job.safe) {
                const QByteArray page = renderHelpPage(ids, job.topic, job.element, job.attribute, job.node,
                                                       pageTemplate, job.isDefault);
                job.outcome = modMisc::writeWholeFile(folder, job.name, page);
            }
            ++done;
        }
        if (written)
            *written += done;
        bool finished = false;
        {
            const std::lock_guard lock(mutex);
            finished = --batch->writersLeft == 0;
            if (finished)
                --inFlight;
        }
        if (finished)
            roomToAdd.notify_one();
    }
}

void PagePipeline::finish()
{
    if (filling)
        submit();
    {
        const std::lock_guard lock(mutex);
        closing = true;
    }
    toWrite.notify_all();
    for (std::thread &thread : threads)
        thread.join();
    threads.clear();
    reportWritten(true);
}

} // namespace modMain
