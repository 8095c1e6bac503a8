// PDF text through the document worker against pdftotext: a 50-page French PDF, process start
// included on both sides. Also: the excerpt path (stops early), pdftotext -raw, one worker start.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/support/pdf_fixtures.h"
#include "bench_util.h"
#include "extract/worker.h"
#include "extract/worker_pool.h"
#include "platform/child_process.h"
#include "platform/files.h"

using namespace vantry;

namespace {

std::string french_page(int n) {
    std::string page = "Page " + std::to_string(n) + "\n";
    for (int i = 0; i < 40; ++i)
        page += "Facture n°" + std::to_string(n * 100 + i) +
                " : règlement à échéance de 1 234,56 € TTC, déjà reçu — merci de votre confiance. ";
    return page;
}

// One run of a program to completion, its output to the null device (a process start, as ours).
void run_tool(const std::vector<std::string>& argv) {
    platform::ChildSpec spec{argv[0], argv, platform::current_environment()};
    auto r = platform::spawn_child(spec);
    if (r.child) r.child->wait_for(std::chrono::minutes(1));
}

size_t worker_text_size(uint32_t bound, const std::string& path, const std::string& program = "/proc/self/exe") {
    extract::WorkerSettings settings;
    settings.program = program;
    extract::WorkerPool pool(std::move(settings));  // a fresh worker: its start counts
    auto a = pool.run({extract::JobKind::pdf_text, bound, path}, std::chrono::minutes(1));
    return a ? a->text.size() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1] == extract::kWorkerArgument) return extract::run_document_worker();
    bench::TempDir dir("extract");
    const std::string pdf = dir.path() + "/facture-50-pages.pdf";
    std::vector<std::string> pages;
    for (int i = 1; i <= 50; ++i) pages.push_back(french_page(i));
    testing_pdf::write_text_pdf(pdf, pages);
    if (!bench::have_tool("pdftotext")) {
        std::printf("pdftotext missing (poppler-utils)\n");
        return 1;
    }
    std::printf("50-page French PDF: full text, process start included (median of 5)\n");
    std::printf("  full text through the worker: %zu bytes\n", worker_text_size(0, pdf));
    double ours = bench::median_seconds([&] { worker_text_size(0, pdf); });
    double tool = bench::median_seconds([&] { run_tool({"/usr/bin/pdftotext", pdf, "-"}); });
    double raw = bench::median_seconds([&] { run_tool({"/usr/bin/pdftotext", "-raw", pdf, "-"}); });
    double excerpt = bench::median_seconds([&] { worker_text_size(2000, pdf); });
    double inside = bench::median_seconds([&] { (void)extract::pdf_text(pdf, 0); });
    bench::print_ratio("worker full text", ours, "pdftotext", tool);
    std::printf("  goal: within 1.0x of pdftotext: %.2fx\n", ours / tool);
    bench::print_ratio("worker full text", ours, "pdftotext -raw", raw);
    std::printf("  excerpt path (stops after 2000 characters): %.1f ms\n", excerpt * 1000);
    std::printf("  the same full text without a worker (in this process): %.1f ms\n", inside * 1000);

    const std::string missing = dir.path() + "/absent.pdf";
    double start = bench::median_seconds([&] { worker_text_size(2000, missing); });
    extract::WorkerPool reused;
    reused.run({extract::JobKind::pdf_text, 2000, missing}, std::chrono::minutes(1));
    double again = bench::median_seconds([&] { reused.run({extract::JobKind::pdf_text, 2000, missing}, std::chrono::minutes(1)); });
    std::printf("  one worker start and an empty job: %.2f ms; the same job on a kept worker: %.3f ms\n", start * 1000,
                again * 1000);
    // The desktop program links the whole desktop stack: its own start as a worker.
    const std::string program = std::filesystem::path(platform::executable_path()).parent_path() / "vantry";
    if (std::filesystem::exists(program)) {
        double desktop = bench::median_seconds([&] { worker_text_size(2000, missing, program); });
        std::printf("  one start of the desktop program as a worker and an empty job: %.2f ms\n", desktop * 1000);
    }
    return 0;
}
