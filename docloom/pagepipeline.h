#pragma once

#include "runreport.h"
#include "workers.h"
#include "modxml.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace modMain {

// Renders and writes the pages the walk adds, in batches: while the workers render and write
// two batches, the walk fills the next, so memory does not grow with the pages. Each part of
// a batch renders the pages it writes: on a run again most pages are only read back and
// compared, and while one part waits on the file system the others render. The pages of one
// path fall into one part of a batch, in the order added, and a page whose path a batch being
// written holds waits for it, so the later page wins as in a run of one page after the other;
// what became of each page reaches the report in that order too.
class PagePipeline
{
public:
    // Pages go into the folder helpFolder ("/" separated).
    PagePipeline(Workers &workers, const modXml::IdIndex &ids, const QByteArray &pageTemplate,
                 const QString &helpFolder, std::atomic<qint64> *written, RunReport &report);
    ~PagePipeline();

    // Queues the page. An unsafe page is not rendered, and counts as a file that could not be
    // written.
    void add(const QByteArray &name, bool safe, const QByteArray &topic, const QByteArray &element,
             const QByteArray &attribute, pugi::xml_node node, bool isDefault);
    // Waits for every page to be written and notes the last ones in the report.
    void finish();

private:
    struct Job;
    struct Batch;
    // Hands the batch being filled to the workers, once there is room for it.
    void submit();
    // Waits for the oldest batch being written and reports it.
    void reportOldest();
    void writePart(Batch &batch, size_t part);
    // The pages of the batch in the order they were added go to the report.
    void report(const Batch &batch);

    Workers &workers;
    const modXml::IdIndex &ids;
    const QByteArray pageTemplate;
    const QString helpFolder;
    const QByteArray nativeFolder;
    const size_t parts;             // of a batch
    std::atomic<qint64> *written;
    RunReport &runReport;
    std::unique_ptr<Batch> filling;
    std::deque<std::unique_ptr<Batch>> writing;     // oldest first
};

} // namespace modMain
