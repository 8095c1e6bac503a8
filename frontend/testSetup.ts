import { configure } from "@testing-library/dom";

// Waits for a screen's state are bounded against a hang, not timed: a busy machine may take
// many times the usual second before a render settles.
configure({ asyncUtilTimeout: 30_000 });
