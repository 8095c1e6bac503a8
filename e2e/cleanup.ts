// Runs before every test file: its last after-all hook removes what the file made and ends what
// it started, after the file's own hooks have stopped their hosts and browsers.
import { afterAll } from "vitest";
import { cleanUp } from "./harness";

afterAll(cleanUp);
