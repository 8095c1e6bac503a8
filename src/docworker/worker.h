// The document workers: small programs of their own that run the parsers, so that a crash or a
// hang of one ends that process alone, and the desktop program's start is not paid per worker.
// Only the workers link this module and the parsers; the program keeps the protocol and the
// pool (extract). They answer jobs until their channel closes.
#pragma once
#include <cstdint>
#include <string>

#include "extract/worker_protocol.h"

namespace vantry::docworker {

using extract::Answer;
using extract::Job;

using JobHandler = Answer (*)(const Job&);

// A worker's whole life, each job answered by `handle`; returns its exit code.
int run_document_worker(JobHandler handle);

// The PDF text worker's step: a recognition job gets an empty answer (recognition jobs go to
// the other worker, and this one never loads the engine).
Answer handle_text_job(const Job& job);
// Handles any job in this process: the recognition worker's step, also the benchmark's
// baseline (recognition_jobs.cpp, kept apart so the PDF text worker links no engine).
Answer handle_job(const Job& job);

// The PDF's text layer, pages in reading order joined by "\n"; reading stops after the page
// that brings the collapsed text to `bound` characters (0: every page). Empty for a locked or
// unreadable document.
std::string pdf_text(const std::string& path, uint32_t bound);

}  // namespace vantry::docworker
