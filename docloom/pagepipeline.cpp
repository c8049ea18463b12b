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
    size_t order = 0;       // in the batch, as added
    toolkit::WriteOutcome outcome = toolkit::WriteOutcome::Failed;
};

struct PagePipeline::Batch
{
    std::vector<std::vector<Job>> shares;   // each thread's pages, in the order added
    size_t pages = 0;
    size_t writersLeft = 0;
};

namespace {
// Each thread's share of a batch; fewer pages would wake the threads for too little work.
constexpr size_t pagesPerThread = 128;
} // namespace

PagePipeline::PagePipeline(const modXml::IdIndex &ids, const QByteArray &pageTemplate, const QString &helpFolder,
                           int workers, int window, std::atomic<qint64> *written,
                           RunReport &report)
    : ids(ids), pageTemplate(pageTemplate), helpFolder(helpFolder), nativeFolder(QFile::encodeName(helpFolder)),
      batchSize(pagesPerThread * size_t(std::max(1, workers))),
      window(std::max<size_t>(2, size_t(std::max(1, window)) / batchSize)), written(written), runReport(report),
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
        filling->shares.resize(writeQueues.size());
        for (std::vector<Job> &share : filling->shares)
            share.reserve(pagesPerThread + pagesPerThread / 4);
    }
    // One path always goes to the same writer, which keeps its pages in order.
    Job &job = filling->shares[qHash(name) % writeQueues.size()].emplace_back();
    job.name = name;
    job.safe = safe;
    job.topic = topic;
    job.element = element;
    job.attribute = attribute;
    job.node = node;
    job.isDefault = isDefault;
    job.order = filling->pages++;
    if (filling->pages == batchSize)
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

void PagePipeline::report(const Batch &batch)
{
    // Most pages of a run again hold their bytes already and need no more than a count.
    std::vector<const Job *> noted;
    for (const std::vector<Job> &share : batch.shares) {
        for (const Job &job : share) {
            if (job.outcome != toolkit::WriteOutcome::Unchanged)
                noted.push_back(&job);
        }
    }
    std::sort(noted.begin(), noted.end(), [](const Job *a, const Job *b) { return a->order < b->order; });
    for (const Job *job : noted)
        runReport.noteWritten(job->outcome, runReport.needsPath(job->outcome)
                                                ? helpFolder + QLatin1Char('/') + QFile::decodeName(job->name)
                                                : QString());
}

void PagePipeline::reportWritten(bool all)
{
    while (!unreported.empty()) {
        if (!all) {
            const std::lock_guard lock(mutex);
            if (unreported.front()->writersLeft > 0)
                return;
        }
        report(*unreported.front());
        unreported.pop_front();
    }
}

void PagePipeline::write(size_t writer)
{
    std::deque<std::shared_ptr<Batch>> &queue = writeQueues[writer];
    // Open files of the thread's own: opening and closing a page then waits on no other thread.
    ::unshare(CLONE_FILES);
    toolkit::WriteFolder folder(nativeFolder, modMisc::pageDurability);
    for (;;) {
        Batch *batch = nullptr;
        {
            std::unique_lock lock(mutex);
            toWrite.wait(lock, [&] { return !queue.empty() || closing; });
            if (queue.empty())
                return;
            // The batch stays in the list of those to report until this thread is done with it,
            // so it is freed where its pages were made.
            batch = queue.front().get();
            queue.pop_front();
        }
        std::vector<Job> &share = batch->shares[writer];
        for (Job &job : share) {
            if (job.safe) {
                const QByteArray page = renderHelpPage(ids, job.topic, job.element, job.attribute, job.node,
                                                       pageTemplate, job.isDefault);
                job.outcome = modMisc::writeWholeFile(folder, job.name, page);
            }
        }
        if (written)
            *written += qint64(share.size());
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
