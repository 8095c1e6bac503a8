// PDF text of a 50-page French PDF: the document worker the program starts (the worker program
// beside this one, through the program's pool) against pdftotext. Whole processes on both
// sides: a fresh worker per run, so its start counts, as pdftotext's does. Interleaved rounds
// after a warm-up, medians, ratio. Also: the excerpt path, one worker start, a kept worker.
// A run that gives no text ends the bench.
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/support/pdf_fixtures.h"
#include "bench_util.h"
#include "docworker/worker.h"
#include "extract/worker_pool.h"
#include "platform/child_process.h"

using namespace vantry;

namespace {

std::string french_page(int n) {
    std::string page = "Page " + std::to_string(n) + "\n";
    for (int i = 0; i < 40; ++i)
        page += "Facture n°" + std::to_string(n * 100 + i) +
                " : règlement à échéance de 1 234,56 € TTC, déjà reçu — merci de votre confiance. ";
    return page;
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

}  // namespace

int main() {
    if (!bench::have_tool("pdftotext")) bench::fail("pdftotext missing (poppler-utils)");
    {
        extract::WorkerPool probe;
        if (auto program = probe.program(); !program) bench::fail(program.error());
        else std::printf("worker: %s\n", program.value().c_str());
    }
    bench::TempDir dir("extract");
    const std::string pdf = dir.path() + "/facture-50-pages.pdf";
    std::vector<std::string> pages;
    for (int i = 1; i <= 50; ++i) pages.push_back(french_page(i));
    testing_pdf::write_text_pdf(pdf, pages);

    const size_t whole = fresh_worker_text(0, pdf, 50 * 3000);
    // The two sides are a few milliseconds apart in a quarter of a second: on a shared machine
    // that takes more rounds than the default to show.
    constexpr int kRounds = 21;
    std::printf("50-page French PDF, full text (%zu bytes), whole processes, %d interleaved rounds after a warm-up\n", whole,
                kRounds);
    auto t = bench::interleaved_medians({[&] { fresh_worker_text(0, pdf, whole); },
                                         [&] { run_tool({"/usr/bin/pdftotext", pdf, "-"}); },
                                         [&] { run_tool({"/usr/bin/pdftotext", "-raw", pdf, "-"}); }},
                                        kRounds);
    bench::print_ratio("worker full text", t[0], "pdftotext", t[1]);
    bench::print_ratio("worker full text", t[0], "pdftotext -raw", t[2]);
    std::printf("  goal: within 1.0x of pdftotext: %.2fx\n", t[0] / t[1]);

    auto e = bench::interleaved_medians({[&] { fresh_worker_text(2000, pdf, 2000); }});
    std::printf("  excerpt path (a fresh worker, stops after 2000 characters): %.1f ms\n", e[0] * 1000);
    const std::string missing = dir.path() + "/absent.pdf";
    auto start = bench::interleaved_medians({[&] {
        extract::WorkerPool pool;
        job_on(pool, extract::JobKind::pdf_text, 2000, missing, 0);
    }});
    extract::WorkerPool kept;
    auto again = bench::interleaved_medians({[&] { job_on(kept, extract::JobKind::pdf_text, 2000, missing, 0); }});
    std::printf("  one worker start and an empty job: %.2f ms; the same job on a kept worker: %.3f ms\n",
                start[0] * 1000, again[0] * 1000);
    auto inside = bench::interleaved_medians({[&] { (void)docworker::pdf_text(pdf, 0); }});
    std::printf("  the same full text without a worker (in this process): %.1f ms\n", inside[0] * 1000);
    return 0;
}
