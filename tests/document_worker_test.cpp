// The document workers: isolation from crashing, hanging and lying parsers, the bound on live
// workers, the worker programs found beside this one, the PDF path with the real worker, and
// workers dying with their parent.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "extract/excerpts.h"
#include "fs_test_support.h"
#include "platform/files.h"
#include "support/pdf_fixtures.h"
#include "support/process_probe.h"
#include "util/text.h"

using namespace vantry;
using namespace vantry::extract;
using testing_fs::ScratchDir;
using namespace std::chrono_literals;

namespace {

// The variable's value is the path of the job to run; its mere presence turns this test binary
// into the go-between of WorkersDieWithTheirParent.
constexpr const char* kGoBetweenVar = "VANTRY_GO_BETWEEN_JOB";

// Started as the test's child: runs one job on the fault-injection worker and waits for it.
const bool kIsGoBetween = [] {
    // This runs during static initialisation, so a process started with the variable set never
    // reaches the test runner. In an ordinary run the variable is absent and the initialiser
    // returns at once.
    const char* path = std::getenv(kGoBetweenVar);
    if (!path) return false;
    WorkerSettings s;
    s.program = VANTRY_FAULT_WORKER;
    WorkerPool pool(std::move(s));
    // The hour keeps the job's own time-out out of the picture: a worker that ends within the test
    // ended because this process died.
    pool.run({JobKind::pdf_text, 2000, path}, std::chrono::hours(1));
    _exit(0);
}();

using testing_proc::gone;

// Polls 500 times at 10 ms, about 5 seconds, and returns 0 when no pid turned up. A file that
// exists but is still empty fails the extraction and is simply tried again.
pid_t wait_for_pid_file(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        pid_t pid = 0;
        if (in >> pid && pid > 0) return pid;
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

// Records every worker the pool starts; the first `refuse` spawns are refused.
struct SpawnLog {
    // Guards the two lists and the refusal count, since batches on several threads can make the
    // pool start workers at the same time.
    std::mutex mutex;
    std::vector<pid_t> pids;
    std::vector<std::string> programs;  // the file name of each started worker's program
    int refuse = 0;
    WorkerSettings settings(const std::string& program) {
        WorkerSettings s;
        s.program = program;
        // The hook keeps a pointer to this log, so the log must outlive the pool: the tests
        // declare it first.
        s.spawn = [this](const platform::ChildSpec& spec) {
            {
                // The lock covers only the countdown and is released before the spawn, so that
                // starts on other threads can overlap; holding it throughout would serialise them
                // and hide a pool that exceeds its bound.
                std::lock_guard lock(mutex);
                if (refuse > 0) {
                    --refuse;
                    // A null child with an errno is the shape of a real failed start; EAGAIN is
                    // what fork reports when no more processes may be created.
                    return platform::SpawnResult{nullptr, EAGAIN};
                }
            }
            auto r = platform::spawn_child(spec);
            std::lock_guard lock(mutex);
            // Refused and failed starts leave no entry, so the size of `pids` is the number of
            // workers that really ran.
            if (r.child) {
                pids.push_back(r.child->pid());
                programs.push_back(std::filesystem::path(spec.program).filename().string());
            }
            return r;
        };
        return s;
    }
    // Call this once the pool is destroyed: a live pool may keep an idle worker for its next job,
    // and that worker would count as a failure here.
    void expect_all_gone() {
        std::lock_guard lock(mutex);
        for (pid_t p : pids) EXPECT_TRUE(gone(p)) << p;
    }
};

TEST(WorkerIsolation, AFaultyWorkerCostsOnlyItsFile) {
    ScratchDir dir;
    const std::string next_text = "Le fichier suivant du lot garde son texte.";
    testing_fs::write_file(dir / "suivant.pdf", next_text);
    // One worker program serves the whole list, and the fault reaches it only through the file's
    // name. "refused" is the exception: there SpawnLog turns down the first start.
    const std::vector<std::string> faults = {"crash", "hang", "late", "malformed", "cutshort", "oversized", "silent", "refused"};
    for (const auto& fault : faults) {
        SpawnLog log;
        log.refuse = fault == "refused" ? 1 : 0;
        {
            WorkerPool pool(log.settings(VANTRY_FAULT_WORKER));
            // The first wait is for a PDF's text, the second for recognition. Recognition is off
            // here, so a hanging file costs about 500 ms, well inside the 3 seconds allowed below.
            Extraction x{pool, 500ms, 500ms};
            testing_fs::write_file(dir / (fault + ".pdf"), "texte qui ne doit jamais sortir du travailleur");
            auto t0 = std::chrono::steady_clock::now();
            auto out = extract_text_excerpts(x, {dir / (fault + ".pdf"), dir / "suivant.pdf"}, 2000, false);
            EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s) << fault;
            ASSERT_EQ(out.size(), 1u) << fault;
            // Files are read by several workers at once: a refused start costs whichever file
            // waited on it; every other fault is the faulty file's own worker.
            if (fault != "refused") {
                EXPECT_EQ(out[0].path, dir / "suivant.pdf") << fault;
                EXPECT_EQ(out[0].text, next_text) << fault;
            }
            EXPECT_LE(pool.live(), 1u) << fault;  // the faulty one is gone; a good one may stay for the next job
        }
        // The inner scope has closed the pool by now, so even the good worker kept for a next job
        // must have ended.
        log.expect_all_gone();
    }
}

TEST(WorkerIsolation, LiveWorkersStayWithinTheBound) {
    ScratchDir dir;
    SpawnLog log;
    auto settings = log.settings(VANTRY_FAULT_WORKER);
    // With 20 hanging jobs of 200 ms, three at a time, the last ones queue for over a second. They
    // must still get their worker, as the count of 20 starts below shows, so time spent queueing
    // cannot be charged to a job's own wait.
    settings.max_live = 3;
    {
        WorkerPool pool(std::move(settings));
        Extraction x{pool, 200ms, 200ms};
        std::vector<std::jthread> batches;
        std::atomic<size_t> excerpts{0};
        for (int i = 0; i < 20; ++i) {
            std::string path = dir / ("hang" + std::to_string(i) + ".pdf");
            testing_fs::write_file(path, "x");
            // The path is captured by value because the loop's string is gone before the thread is
            // done with it; the counter is atomic because the batches add to it concurrently.
            batches.emplace_back([&, path] { excerpts += extract_text_excerpts(x, {path}, 2000, false).size(); });
        }
        // Destroying a jthread joins it, so the checks below see finished batches and may read the
        // log without its lock.
        batches.clear();
        EXPECT_EQ(excerpts.load(), 0u);
        // Exactly 3 says two things: the bound was held, and the batches really did run side by
        // side up to it.
        EXPECT_EQ(pool.peak_live(), 3u);
        // A worker that timed out is ended, not kept for reuse, so none is left although the pool
        // still exists.
        EXPECT_EQ(pool.live(), 0u);
        EXPECT_EQ(log.pids.size(), 20u);
    }
    log.expect_all_gone();
}

TEST(WorkerIsolation, WorkersDieWithTheirParent) {
    ScratchDir dir;
    const std::string job = dir / "hang.pdf";
    testing_fs::write_file(job, "x");
    platform::ChildSpec spec;
    // The link resolves in the new process, which at that moment still runs this same test binary,
    // so the binary starts itself again.
    spec.program = "/proc/self/exe";
    spec.argv = {"vantry_tests"};
    spec.env = platform::current_environment();
    spec.env.push_back(std::string(kGoBetweenVar) + "=" + job);
    auto go_between = platform::spawn_child(spec);
    ASSERT_TRUE(go_between.child) << go_between.error_text();
    // The worker is a grandchild whose pid the go-between cannot return, so it is read from a file
    // beside the job.
    pid_t worker = wait_for_pid_file(job + ".pid");
    ASSERT_GT(worker, 0);
    EXPECT_FALSE(gone(worker));
    // SIGKILL cannot be caught, so the go-between gets no chance to stop its worker: the worker's
    // end has to come without any help from its parent's code.
    go_between.child->signal(SIGKILL);
    auto deadline = std::chrono::steady_clock::now() + 1s;
    while (!gone(worker) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(gone(worker));
}

// --- the worker program: beside this one, and nothing of the desktop ------------------------

TEST(WorkerProgram, FoundInThisProgramsFolderOnly) {
    const std::string here = std::filesystem::path(platform::executable_path()).parent_path().string();
    struct Case {
        const char* name;
        std::string error;  // empty: found
    };
    // "CMakeFiles" is the folder that CMake leaves beside the built programs. Folders carry
    // execute bits too, so a check of the permission alone would accept it.
    const std::vector<Case> cases = {
        {"vantry-docworker", ""},
        {"vantry-ocrworker", ""},
        {"vantry-absent-worker", "cannot find the program " + here + "/vantry-absent-worker: No such file or directory"},
        // On the search path but not beside this program: never taken from there.
        {"true", "cannot find the program " + here + "/true: No such file or directory"},
        {"CMakeFiles", "cannot run the program " + here + "/CMakeFiles: not an executable file"},
    };
    for (const auto& c : cases) {
        auto found = platform::program_beside(c.name);
        if (c.error.empty()) {
            ASSERT_TRUE(found.ok()) << found.error();
            EXPECT_EQ(found.value(), here + "/" + c.name);
        } else {
            ASSERT_FALSE(found.ok()) << c.name;
            // Only the beginning is compared, as long as the expected text; the message may go on
            // after it.
            EXPECT_EQ(found.error().substr(0, c.error.size()), c.error);
        }
    }
    // A pool with default settings chooses the program from the kind of job, and both recognition
    // kinds share one program.
    for (auto [kind, name] : {std::pair{JobKind::pdf_text, "vantry-docworker"}, {JobKind::image_read, "vantry-ocrworker"},
                              {JobKind::file_read, "vantry-ocrworker"}})
        EXPECT_EQ(WorkerPool().program(kind).value(), here + "/" + name) << name;
}

TEST(WorkerProgram, LoadsNoDesktopLibrary) {
    // The PDF text worker loads no recognition engine either: its start is most of a short job.
    struct Case {
        JobKind kind;
        std::string program;
        std::vector<const char*> absent;
    };
    const std::vector<const char*> desktop = {"libgtk-3", "libwebkit2gtk", "libjavascriptcore", "libsoup-3", "libgio-2.0",
                                              "libsodium", "libayatana"};
    std::vector<const char*> text_only = desktop;
    text_only.insert(text_only.end(), {"libtesseract", "liblept", "libgomp"});
    for (const auto& c : {Case{JobKind::pdf_text, "vantry-docworker", text_only}, Case{JobKind::image_read, "vantry-ocrworker", desktop}}) {
        ScratchDir dir;
        SpawnLog log;
        WorkerPool pool(log.settings(""));
        // The file does not exist, yet an answer is required: the optional tells whether the
        // worker replied, not whether it found text.
        auto answer = pool.run({c.kind, 2000, dir / "absent.pdf"}, 10s);
        ASSERT_TRUE(answer.has_value()) << c.program;
        ASSERT_EQ(log.pids.size(), 1u) << c.program;
        ASSERT_EQ(pool.live(), 1u) << c.program;  // kept for the next job, still running
        // The mappings can be read only while the process runs, which is why the worker must still
        // be live. They list each library loaded by then, including those pulled in by other
        // libraries.
        std::ifstream maps("/proc/" + std::to_string(log.pids[0]) + "/maps");
        std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
        // Finding the program's own name proves that the mappings were read; from an empty text,
        // the absence checks below would pass without having tested anything.
        EXPECT_NE(all.find(c.program), std::string::npos) << c.program;
        for (const char* lib : c.absent) EXPECT_EQ(all.find(lib), std::string::npos) << c.program << ": " << lib;
    }
}

TEST(WorkerProgram, BothProgramsShareTheBound) {
    // One worker at most: a recognition job ends the idle PDF text worker to start its own; a
    // recognition worker takes PDF text jobs too, so it is kept for them.
    ScratchDir dir;
    SpawnLog log;
    auto settings = log.settings("");
    settings.max_live = 1;
    {
        WorkerPool pool(std::move(settings));
        // Job by job: the first starts the text worker, the second replaces it with the
        // recognition worker, and the third and fourth reuse that one. Four jobs therefore make
        // two starts, in the order checked below.
        for (JobKind kind : {JobKind::pdf_text, JobKind::image_read, JobKind::pdf_text, JobKind::file_read}) {
            ASSERT_TRUE(pool.run({kind, 2000, dir / "absent.pdf"}, 10s).has_value()) << int(kind);
            EXPECT_EQ(pool.live(), 1u) << int(kind);
        }
        EXPECT_EQ(pool.peak_live(), 1u);
        EXPECT_EQ(log.programs, (std::vector<std::string>{"vantry-docworker", "vantry-ocrworker"}));
        // The pool is still open here, so the first worker was ended to make room and not by the
        // pool's closing.
        EXPECT_TRUE(gone(log.pids[0]));
    }
    log.expect_all_gone();
}

// --- the PDF path with the real worker ---------------------------------------------------------

const std::string kScannedText =
    "Quittance de loyer\nMadame Élodie Garçon\n12 rue des Lilas, 69003 Lyon\nPériode du 1er au 31 mars 2026\n"
    "Montant 650,00 €";

// The fixture files are drawn once and shared by the suite, while each test gets a fresh pool, so
// no worker or time-out carries over from one test to the next.
class PdfPath : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ScratchDir();
        auto& d = *dir_;
        testing_pdf::write_text_pdf(d / "texte.pdf", {"Première page : facture n° 12, réglée à Évry.",
                                                      "Deuxième page : échéance du 3 février.",
                                                      "Troisième page : total 1 234,56 €."});
        testing_pdf::write_scanned_pdf(d / "scan.pdf", kScannedText);
        testing_pdf::write_scanned_pdf(d / "page1.pdf", "", "Page 1");
        testing_pdf::write_scanned_pdf(d / "page1-texte.pdf", kScannedText, "Page 1");
        testing_pdf::write_text_png(d / "recu.png", kScannedText);
        std::string whole = testing_fs::read_file(d / "texte.pdf");
        // A PDF keeps its cross-reference table and trailer at the end, so half of the file still
        // starts like a PDF but has lost them.
        testing_fs::write_file(d / "tronque.pdf", whole.substr(0, whole.size() / 2));
        std::string noise;
        // A fixed formula instead of a random source, so each run reads the same bytes: 13, 151,
        // 38 and so on, repeating every 251.
        for (int i = 0; i < 20000; ++i) noise.push_back(static_cast<char>((i * 7919 + 13) % 251));
        testing_fs::write_file(d / "hasard.pdf", noise);
        std::string cmd = "qpdf --encrypt utilisateur proprietaire 256 -- '" + (d / "texte.pdf") + "' '" + (d / "verrou.pdf") + "'";
        // A failed qpdf run is only noted here. The one test that needs the locked file asserts
        // it, and the others still run.
        locked_ok_ = std::system(cmd.c_str()) == 0;
    }
    static void TearDownTestSuite() { delete dir_; }
    std::vector<Excerpt> run(const std::vector<std::string>& names, bool ocr) {
        std::vector<std::string> paths;
        for (auto& n : names) paths.push_back(*dir_ / n);
        return extract_text_excerpts(x_, paths, 2000, ocr);
    }
    static ScratchDir* dir_;
    static bool locked_ok_;
    // Must stay declared before `x_`, which is built from it: members are initialised in the order
    // of their declaration.
    WorkerPool pool_;
    Extraction x_{pool_, 10s, 60s};
};
ScratchDir* PdfPath::dir_ = nullptr;
bool PdfPath::locked_ok_ = false;

const std::string kThreePages =
    "Première page : facture n° 12, réglée à Évry. Deuxième page : échéance du 3 février. "
    "Troisième page : total 1 234,56 €.";

TEST_F(PdfPath, TextLayerInPageOrder) {
    // Recognition must make no difference: the text layer is long enough to be kept, so it is not
    // replaced by what the drawn page would read as.
    for (bool ocr : {false, true}) {
        auto out = run({"texte.pdf"}, ocr);
        ASSERT_EQ(out.size(), 1u) << ocr;
        EXPECT_EQ(out[0].text, kThreePages) << ocr;
    }
}

TEST_F(PdfPath, ThinTextLayerStaysWithoutRecognition) {
    auto out = run({"page1.pdf", "scan.pdf"}, false);
    // The scan has no text layer, so without recognition it gives no excerpt at all, not an empty
    // one.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "Page 1");
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(PdfPath, ScannedPagesAreRecognisedWhenAsked) {
    auto out = run({"scan.pdf", "page1-texte.pdf", "page1.pdf"}, true);
    // `page1.pdf` drops out: recognition finds nothing on its page, and the thin text layer is not
    // brought back in its place.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].path, *dir_ / "scan.pdf");
    EXPECT_TRUE(has(out[0].text, "Quittance de loyer")) << out[0].text;
    // The 6 characters of the text layer give way to what recognition reads.
    EXPECT_EQ(out[1].path, *dir_ / "page1-texte.pdf");
    EXPECT_TRUE(has(out[1].text, "Montant 650,00")) << out[1].text;
    EXPECT_FALSE(has(out[1].text, "Page 1")) << out[1].text;
}

TEST_F(PdfPath, ImagesAreReadOnlyWithRecognition) {
    EXPECT_TRUE(run({"recu.png"}, false).empty());
    auto out = run({"recu.png"}, true);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(has(out[0].text, "Quittance de loyer")) << out[0].text;
    EXPECT_TRUE(out[0].doc_like);
    EXPECT_FALSE(out[0].photo);
}

TEST_F(PdfPath, BrokenAndLockedPdfsGiveNothing) {
    // If the locked file had never been made, it would also give nothing, and the test would pass
    // without having tried one.
    ASSERT_TRUE(locked_ok_) << "qpdf could not encrypt the fixture";
    for (bool ocr : {false, true}) EXPECT_TRUE(run({"tronque.pdf", "hasard.pdf", "verrou.pdf"}, ocr).empty()) << ocr;
}

TEST(PdfPathLong, AThousandPagesGiveTheirExcerptWithinTheWait) {
    ScratchDir dir;
    std::vector<std::string> pages;
    for (int n = 1; n <= 1000; ++n) {
        std::string page = "Page " + std::to_string(n) + " ";
        for (int i = 0; i < 40; ++i)
            page += "Facture " + std::to_string(n * 100 + i) + " : règlement à échéance de 1 234,56 € TTC, déjà reçu, merci. ";
        pages.push_back(page);
    }
    testing_pdf::write_text_pdf(dir / "mille.pdf", pages);
    // A budget whose next character is a space: the worker once read on to the last page.
    const std::u32string first = text::to_u32(finalize(pages[0], kMaxChars + 1));
    size_t budget = kMaxChars;
    while (first[budget] != U' ') --budget;
    // A budget under the minimum would be raised by the command, and the excerpt would no longer
    // end where this test cuts it.
    ASSERT_GE(budget, kMinChars);
    WorkerPool pool;
    Extraction x{pool};  // the command's own waits
    auto out = extract_text_excerpts(x, {dir / "mille.pdf"}, budget, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, text::from_u32(first.substr(0, budget)));
}

TEST(PdfPathFaults, ExtractorTimeOutGoesOnToRecognition) {
    ScratchDir dir;
    testing_fs::write_file(dir / "hang.pdf", "facture scannée");
    WorkerSettings s;
    s.program = VANTRY_FAULT_WORKER;
    WorkerPool pool(std::move(s));
    // The short first wait runs out on the hanging extractor; the longer second one leaves
    // recognition time to answer for the same file.
    Extraction x{pool, 300ms, 2s};
    auto out = extract_text_excerpts(x, {dir / "hang.pdf"}, 2000, true);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "reconnu: facture scannée");
    // Without recognition the same time-out has nothing to fall back on, and the file is left out.
    EXPECT_TRUE(extract_text_excerpts(x, {dir / "hang.pdf"}, 2000, false).empty());
}

}  // namespace
