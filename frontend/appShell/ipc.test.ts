import { describe, expect, it } from "vitest";
import { invoke, isDesktopShell } from "./ipc";

describe("outside the desktop shell", () => {
  it("has no shell and calls fail softly with a text", async () => {
    expect(isDesktopShell()).toBe(false);
    await expect(invoke("started_in_background")).rejects.toBe("desktop shell unavailable");
  });
});
