#pragma once

#include "modmain.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace modMain {

// Renders pages on some threads while others write the ones already rendered. Pages of one
// path are written by one writer in the order they were added, so the later page wins as in a
// run of one page after the other; failures are reported in that order too. Pages travel in
// batches, so threads wake once for many pages; at most `window` pages wait between being
// added and being written, so memory does not grow with the file.
class PagePipeline
{
public:
    // Pages go into the folder helpFolder ("/" separated).
    PagePipeline(const modXml::IdIndex &ids, const QByteArray &pageTemplate, const QString &helpFolder,
                 int renderers, int writers, int window, std::atomic<qint64> *written);
    ~PagePipeline();

    // Queues the page; waits while the window is full. An unsafe page is not rendered, and
    // counts as a file that could not be written.
    void add(const QByteArray &name, bool safe, const QByteArray &topic, const QByteArray &element,
             const QByteArray &attribute, pugi::xml_node node, bool isDefault);
    // Waits for every page to be written and notes the failures in the report, in order.
    void finish(RunReport &report);

private:
    struct Job;
    struct Batch;
    void submit();
    void render();
    void write(size_t writer);

    const modXml::IdIndex &ids;
    const QByteArray pageTemplate;
    const QString helpFolder;
    const QByteArray nativeFolder;
    const size_t batchSize;
    const size_t window;            // batches
    std::atomic<qint64> *written;
    std::shared_ptr<Batch> filling;

    std::mutex mutex;
    std::condition_variable roomToAdd, toRender, toWrite;
    std::deque<std::shared_ptr<Batch>> renderQueue;
    std::vector<std::deque<std::shared_ptr<Batch>>> writeQueues;
    size_t inFlight = 0;            // batches
    qint64 added = 0;
    bool closing = false;
    std::vector<std::pair<qint64, QByteArray>> failures;   // sequence and page name
    std::vector<std::thread> threads;
};

} // namespace modMain
