// PDF text. Full text of French PDFs of 5, 50 and 300 pages: the document worker the program
// starts (the worker program beside this one, through the program's pool) against pdftotext.
// Whole processes on both sides: a fresh worker per run, so its start counts, as pdftotext's
// does; the job runs from the pool's asking to the answer in hand, as the program waits for it
// (the worker's end, when its pool closes, is off that path and printed apart), pdftotext from
// its start to its exit. Interleaved rounds after a warm-up, medians, ratio. Then the excerpt
// (the command's own path, a bound whose next character is a space) at 5, 300 and 1,000 pages:
// its time should not grow with the pages. Also one worker start and a kept worker. A run that
// gives no text ends the bench.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <string>
#include <vector>

#include "../tests/support/pdf_fixtures.h"
#include "bench_util.h"
#include "docworker/worker.h"
#include "extract/excerpts.h"
#include "extract/worker_pool.h"
#include "platform/child_process.h"
#include "util/text.h"

using namespace vantry;

namespace {

std::string french_page(int n) {
    std::string page = "Page " + std::to_string(n) + "\n";
    for (int i = 0; i < 40; ++i)
        page += "Facture n°" + std::to_string(n * 100 + i) +
                " : règlement à échéance de 1 234,56 € TTC, déjà reçu — merci de votre confiance. ";
    return page;
}

std::string french_pdf(const std::string& dir, int pages) {
    std::string path = dir + "/facture-" + std::to_string(pages) + "-pages.pdf";
    std::vector<std::string> texts;
    for (int i = 1; i <= pages; ++i) texts.push_back(french_page(i));
    testing_pdf::write_text_pdf(path, texts);
    return path;
}

// One run of a tool to completion, its output to the null device.
void run_tool(const std::vector<std::string>& argv) {
    platform::ChildSpec spec;
    spec.program = argv[0];
    spec.argv = argv;
    spec.env = platform::current_environment();
    auto r = platform::spawn_child(spec);
    if (!r.child) bench::fail(argv[0] + ": " + r.error_text());
    auto exit = r.child->wait_for(std::chrono::minutes(1));
    if (!exit || exit->signaled || exit->code != 0) bench::fail(argv[0] + " failed");
}

// One job on a worker the pool starts for it; `min_bytes` of text or the bench fails.
size_t job_on(extract::WorkerPool& pool, extract::JobKind kind, uint32_t bound, const std::string& path, size_t min_bytes) {
    auto a = pool.run({kind, bound, path}, std::chrono::minutes(1));
    if (!a) bench::fail("the worker gave no answer for " + path);
    if (a->text.size() < min_bytes) bench::fail("the worker answered " + std::to_string(a->text.size()) + " bytes for " + path);
    return a->text.size();
}

size_t fresh_worker_text(uint32_t bound, const std::string& path, size_t min_bytes) {
    extract::WorkerPool pool;
    return job_on(pool, extract::JobKind::pdf_text, bound, path, min_bytes);
}

double cpu_seconds(int who) {
    rusage u{};
    ::getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The job on a fresh worker: seconds from the asking to the answer, the same with the pool's
// closing (the worker killed and reaped), and the CPU seconds of this process and of the worker.
std::vector<double> fresh_worker_job(const std::string& path, size_t min_bytes) {
    std::optional<extract::WorkerPool> pool(std::in_place);
    double self0 = cpu_seconds(RUSAGE_SELF), child0 = cpu_seconds(RUSAGE_CHILDREN);
    auto t0 = std::chrono::steady_clock::now();
    job_on(*pool, extract::JobKind::pdf_text, 0, path, min_bytes);
    auto t1 = std::chrono::steady_clock::now();
    pool.reset();
    auto t2 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t2 - t0).count(),
            cpu_seconds(RUSAGE_SELF) - self0 + cpu_seconds(RUSAGE_CHILDREN) - child0};
}

// pdftotext from its start to its exit: seconds, and the CPU seconds of this process and of it.
std::vector<double> tool_run(const std::string& pdf) {
    double self0 = cpu_seconds(RUSAGE_SELF), child0 = cpu_seconds(RUSAGE_CHILDREN);
    double t = bench::seconds_of([&] { run_tool({"/usr/bin/pdftotext", pdf, "-"}); });
    return {t, cpu_seconds(RUSAGE_SELF) - self0 + cpu_seconds(RUSAGE_CHILDREN) - child0};
}

// The excerpt as the command makes it, with the command's own wait: no text ends the bench.
void excerpt_of(const extract::Extraction& x, const std::string& path, size_t max_chars) {
    auto out = extract::extract_text_excerpts(x, {path}, max_chars, false);
    if (out.empty() || text::code_points(out[0].text) + 1 < max_chars)
        bench::fail("the excerpt of " + path + " is missing or short");
}

// A budget near the largest whose next collapsed character is a space: the case where the
// worker once read the whole document.
size_t bound_before_a_space(const std::string& path) {
    auto collapsed = text::to_u32(extract::finalize(docworker::pdf_text(path, 0), SIZE_MAX));
    for (size_t b = extract::kMaxChars; b > extract::kMinChars; --b)
        if (b < collapsed.size() && collapsed[b] == U' ') return b;
    bench::fail("no space in the first characters of " + path);
}

}  // namespace

int main() {
    if (!bench::have_tool("pdftotext")) bench::fail("pdftotext missing (poppler-utils)");
    {
        extract::WorkerPool probe;
        if (auto program = probe.program(); !program) bench::fail(program.error());
        else std::printf("worker: %s\n", program.value().c_str());
    }
    bench::TempDir dir("extract");

    // The two sides are a few milliseconds apart: on a shared machine that takes more rounds
    // than the default to show.
    constexpr int kRounds = 31;
    std::printf("French PDFs, full text, whole processes, %d interleaved rounds after a warm-up, medians\n", kRounds);
    for (int pages : {5, 50, 300}) {
        const std::string pdf = french_pdf(dir.path(), pages);
        const size_t whole = fresh_worker_text(0, pdf, static_cast<size_t>(pages) * 3000);
        auto m = bench::interleaved_measures(
            {[&] { return fresh_worker_job(pdf, whole); }, [&] { return tool_run(pdf); }}, kRounds);
        const auto &ours = m[0], &tool = m[1];
        std::string what = std::to_string(pages) + " pages (" + std::to_string(whole / 1024) + " KiB)";
        bench::print_ratio(what.c_str(), ours[0], "pdftotext", tool[0]);
        std::printf("  goal: within 1.05x of pdftotext at %d pages: %.2fx; with the worker's end %.2fx; CPU time of "
                    "both sides' processes %.1f ms against %.1f ms, %.2fx\n",
                    pages, ours[0] / tool[0], ours[1] / tool[0], ours[2] * 1000, tool[1] * 1000, ours[2] / tool[1]);
    }

    std::printf("excerpt through the command's path (a kept worker, the 5 s wait), medians\n");
    extract::WorkerPool excerpt_pool;
    extract::Extraction x{excerpt_pool};
    double five = 0;
    for (int pages : {5, 300, 1000}) {
        const std::string pdf = french_pdf(dir.path(), pages);
        const size_t bound = bound_before_a_space(pdf);
        auto e = bench::interleaved_medians({[&] { excerpt_of(x, pdf, bound); }});
        if (pages == 5) five = e[0];
        std::printf("  %4d pages, %zu characters: %6.1f ms (%.2fx the 5-page excerpt)\n", pages, bound, e[0] * 1000,
                    e[0] / five);
    }

    const std::string missing = dir.path() + "/absent.pdf";
    auto start = bench::interleaved_medians({[&] {
        extract::WorkerPool pool;
        job_on(pool, extract::JobKind::pdf_text, 2000, missing, 0);
    }});
    extract::WorkerPool kept;
    auto again = bench::interleaved_medians({[&] { job_on(kept, extract::JobKind::pdf_text, 2000, missing, 0); }});
    std::printf("one worker start and an empty job: %.2f ms; the same job on a kept worker: %.3f ms\n",
                start[0] * 1000, again[0] * 1000);
    const std::string fifty = dir.path() + "/facture-50-pages.pdf";
    auto inside = bench::interleaved_medians({[&] { (void)docworker::pdf_text(fifty, 0); }});
    std::printf("50 pages' full text without a worker (in this process): %.1f ms\n", inside[0] * 1000);
    return 0;
}
