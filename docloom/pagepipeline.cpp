#include "pagepipeline.h"

#include "modmisc.h"

#include <QHash>

#include <algorithm>

namespace modMain {

struct PagePipeline::Job
{
    qint64 sequence = 0;
    QString path;
    bool safe = false;
    QByteArray topic, element, attribute;
    pugi::xml_node node;
    bool isDefault = false;
    QByteArray page;
    bool rendered = false;
};

PagePipeline::PagePipeline(const modXml::IdIndex &ids, const QByteArray &pageTemplate, int renderers,
                           int writers, int window, std::atomic<qint64> *written)
    : ids(ids), pageTemplate(pageTemplate), window(size_t(std::max(1, window))), written(written),
      writeQueues(size_t(std::max(1, writers)))
{
    for (int i = 0; i < std::max(1, renderers); ++i)
        threads.emplace_back(&PagePipeline::render, this);
    for (size_t i = 0; i < writeQueues.size(); ++i)
        threads.emplace_back(&PagePipeline::write, this, i);
}

PagePipeline::~PagePipeline()
{
    if (!threads.empty()) {
        RunReport ignored;
        finish(ignored);
    }
}

void PagePipeline::add(const QString &path, bool safe, const QByteArray &topic, const QByteArray &element,
                       const QByteArray &attribute, pugi::xml_node node, bool isDefault)
{
    auto job = std::make_unique<Job>();
    job->path = path;
    job->safe = safe;
    job->topic = topic;
    job->element = element;
    job->attribute = attribute;
    job->node = node;
    job->isDefault = isDefault;
    job->rendered = !safe;
    // One path always goes to the same writer, which keeps its pages in order.
    const size_t writer = qHash(path) % writeQueues.size();
    {
        std::unique_lock lock(mutex);
        roomToAdd.wait(lock, [this] { return inFlight < window; });
        job->sequence = added++;
        ++inFlight;
        writeQueues[writer].push_back(job.get());
        if (safe)
            renderQueue.push_back(job.get());
        job.release();
    }
    if (safe)
        toRender.notify_one();
    else
        toWrite.notify_all();
}

void PagePipeline::render()
{
    for (;;) {
        Job *job = nullptr;
        {
            std::unique_lock lock(mutex);
            toRender.wait(lock, [this] { return !renderQueue.empty() || closing; });
            if (renderQueue.empty())
                return;
            job = renderQueue.front();
            renderQueue.pop_front();
        }
        job->page = renderHelpPage(ids, job->topic, job->element, job->attribute, job->node, pageTemplate,
                                   job->isDefault);
        {
            const std::lock_guard lock(mutex);
            job->rendered = true;
        }
        toWrite.notify_all();
    }
}

void PagePipeline::write(size_t writer)
{
    std::deque<Job *> &queue = writeQueues[writer];
    for (;;) {
        Job *job = nullptr;
        {
            std::unique_lock lock(mutex);
            toWrite.wait(lock, [&] { return (!queue.empty() && queue.front()->rendered) || (closing && queue.empty()); });
            if (queue.empty())
                return;
            job = queue.front();
            queue.pop_front();
        }
        const bool done = job->safe && modMisc::writeWholeFile(job->path, job->page);
        {
            const std::lock_guard lock(mutex);
            if (!done)
                failures.emplace_back(job->sequence, job->path);
            --inFlight;
        }
        delete job;
        if (written)
            ++*written;
        roomToAdd.notify_one();
    }
}

void PagePipeline::finish(RunReport &report)
{
    {
        const std::lock_guard lock(mutex);
        closing = true;
    }
    toRender.notify_all();
    toWrite.notify_all();
    for (std::thread &thread : threads)
        thread.join();
    threads.clear();
    std::sort(failures.begin(), failures.end());
    for (const auto &failure : failures)
        report.noteWritten(false, failure.second);
    failures.clear();
}

} // namespace modMain
