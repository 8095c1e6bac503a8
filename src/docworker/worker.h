// The document worker: a small program of its own that runs the parsers, so that a crash or a
// hang of one ends that process alone, and the desktop program's start is not paid per worker.
// Only the worker links this module and the parsers; the program keeps the protocol and the
// pool (extract). It answers jobs until its channel closes.
#pragma once
#include <cstdint>
#include <string>

#include "extract/worker_protocol.h"

namespace vantry::docworker {

using extract::Answer;
using extract::Job;

// The worker's whole life; returns its exit code.
int run_document_worker();

// Handles one job in this process (the worker's own step; also the benchmark's baseline).
Answer handle_job(const Job& job);

// The PDF's text layer, pages in reading order joined by "\n"; reading stops once the
// collapsed text passes `bound` characters (0: every page). Empty for a locked or
// unreadable document.
std::string pdf_text(const std::string& path, uint32_t bound);

}  // namespace vantry::docworker
