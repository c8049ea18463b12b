#include "pagepipeline.h"

#include "modmisc.h"
#include "helppage.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <unordered_set>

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
    std::vector<std::vector<Job>> parts;    // in the order added
    size_t pages = 0;
    std::unordered_set<size_t> paths;       // the hashes of its pages' names
    Workers::Parts writing;
};

namespace {
// A part of a batch: small enough that the threads end a batch close together, large enough
// that handing it out costs little beside its pages.
constexpr size_t pagesPerPart = 32;
// Parts a batch has for each thread; fewer would wake the threads for too little work.
constexpr size_t partsPerThread = 4;
// Batches written at a time: while the threads end one, they begin the next.
constexpr size_t batchesWritten = 2;
} // namespace

PagePipeline::PagePipeline(Workers &workers, const modXml::IdIndex &ids, const QByteArray &pageTemplate,
                           const QString &helpFolder, std::atomic<qint64> *written, RunReport &report)
    : workers(workers), ids(ids), pageTemplate(pageTemplate), helpFolder(helpFolder),
      nativeFolder(QFile::encodeName(helpFolder)), parts(partsPerThread * size_t(workers.threads())),
      written(written), runReport(report)
{
}

PagePipeline::~PagePipeline()
{
    finish();
}

void PagePipeline::add(const QByteArray &name, bool safe, const QByteArray &topic, const QByteArray &element,
                       const QByteArray &attribute, pugi::xml_node node, bool isDefault)
{
    const size_t hash = qHash(name);
    // A page of a path that a batch being written holds waits for it: the later page wins.
    for (const std::unique_ptr<Batch> &batch : writing) {
        if (batch->paths.contains(hash)) {
            while (!writing.empty())
                reportOldest();
            break;
        }
    }
    if (!filling) {
        filling = std::make_unique<Batch>();
        filling->parts.resize(parts);
        for (std::vector<Job> &part : filling->parts)
            part.reserve(pagesPerPart + pagesPerPart / 2);
        filling->paths.reserve(parts * pagesPerPart);
    }
    filling->paths.insert(hash);
    // One path always falls into the same part, which keeps its pages in order.
    Job &job = filling->parts[hash % parts].emplace_back();
    job.name = name;
    job.safe = safe;
    job.topic = topic;
    job.element = element;
    job.attribute = attribute;
    job.node = node;
    job.isDefault = isDefault;
    job.order = filling->pages++;
    if (filling->pages == parts * pagesPerPart)
        submit();
}

void PagePipeline::submit()
{
    if (!filling)
        return;
    if (writing.size() == batchesWritten)
        reportOldest();
    Batch &batch = *filling;
    batch.writing = workers.start(parts, [this, &batch](size_t part) { writePart(batch, part); });
    writing.push_back(std::move(filling));
}

void PagePipeline::reportOldest()
{
    writing.front()->writing.wait();
    report(*writing.front());
    writing.pop_front();
}

void PagePipeline::writePart(Batch &batch, size_t part)
{
    std::vector<Job> &jobs = batch.parts[part];
    if (jobs.empty())
        return;
    toolkit::WriteFolder folder(nativeFolder, modMisc::pageDurability);
    for (Job &job : jobs) {
        if (job.safe) {
            const QByteArray page = renderHelpPage(ids, job.topic, job.element, job.attribute, job.node,
                                                   pageTemplate, job.isDefault);
            job.outcome = modMisc::writeWholeFile(folder, job.name, page);
        }
    }
    if (written)
        *written += qint64(jobs.size());
}

void PagePipeline::report(const Batch &batch)
{
    // Most pages of a run again hold their bytes already and need no more than a count.
    std::vector<const Job *> noted;
    for (const std::vector<Job> &part : batch.parts) {
        for (const Job &job : part) {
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

void PagePipeline::finish()
{
    submit();
    while (!writing.empty())
        reportOldest();
}

} // namespace modMain
