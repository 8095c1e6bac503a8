import { configure } from "@testing-library/dom";
import { cleanup } from "@testing-library/react";
import { afterAll, afterEach, expect, vi } from "vitest";
import { STATE_WAIT, watchTimers } from "./testTimers";

// Waits for a screen's state are bounded against a hang, not timed.
configure({ asyncUtilTimeout: STATE_WAIT.timeout });

// Every rendered tree is unmounted after its test, so the clean-ups of its components run while
// the page still exists.
afterEach(cleanup);

// A timer still pending when a file ends fires after its page is gone and fails the whole run
// at random, under another file's name or none. The file that left it fails here instead, with
// where the timer was started.
const timers = watchTimers(globalThis);

afterAll(async () => {
  const file = expect.getState().testPath ?? "this test file";
  const faults: string[] = [];
  if (vi.isFakeTimers()) {
    faults.push("fake timers are still installed (vi.useRealTimers() missing)");
    vi.useRealTimers();
  }
  await timers.settle();
  const left = timers.pending();
  if (left.length > 0) {
    faults.push(`timers still pending:\n${left.map((t) => `  ${t}`).join("\n")}`);
    timers.clearAll();
  }
  if (faults.length > 0) throw new Error(`${file} ended with ${faults.join("; ")}`);
});
