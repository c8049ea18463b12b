#pragma once

#include "modmain.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace modMain {

// Renders and writes pages on several threads, each thread rendering the pages it writes: on a
// run again most pages are only read back and compared, and while one thread waits on the file
// system the others render, so no fixed share of threads waits on the rest. Pages of one
// path are written by one thread in the order they were added, so the later page wins as in a
// run of one page after the other; what became of each page reaches the report in that order
// too. Pages travel in batches, each thread's share apart, so threads wake once for many pages
// and touch only their own; at most `window` pages wait between being added and being
// reported, so memory does not grow with the pages.
class PagePipeline
{
public:
    // Pages go into the folder helpFolder ("/" separated).
    PagePipeline(const modXml::IdIndex &ids, const QByteArray &pageTemplate, const QString &helpFolder,
                 int workers, int window, std::atomic<qint64> *written, RunReport &report);
    ~PagePipeline();

    // Queues the page; waits while the window is full. An unsafe page is not rendered, and
    // counts as a file that could not be written.
    void add(const QByteArray &name, bool safe, const QByteArray &topic, const QByteArray &element,
             const QByteArray &attribute, pugi::xml_node node, bool isDefault);
    // Waits for every page to be written and notes the last ones in the report.
    void finish();

private:
    struct Job;
    struct Batch;
    void submit();
    void write(size_t writer);
    // The pages of the batch in the order they were added go to the report.
    void report(const Batch &batch);
    // Notes the pages of the batches written so far, in the order they were added.
    void reportWritten(bool all);

    const modXml::IdIndex &ids;
    const QByteArray pageTemplate;
    const QString helpFolder;
    const QByteArray nativeFolder;
    const size_t batchSize;
    const size_t window;            // batches
    std::atomic<qint64> *written;
    RunReport &runReport;
    std::shared_ptr<Batch> filling;
    std::deque<std::shared_ptr<Batch>> unreported;   // in the order added

    std::mutex mutex;
    std::condition_variable roomToAdd, toWrite;
    std::vector<std::deque<std::shared_ptr<Batch>>> writeQueues;
    size_t inFlight = 0;            // batches
    bool closing = false;
    std::vector<std::thread> threads;
};

} // namespace modMain
