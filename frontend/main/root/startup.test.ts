import { describe, expect, it, vi } from "vitest";
import { logGlobalErrors } from "./startup";

describe("global error logging", () => {
  it.each([
    ["an uncaught error", () => new ErrorEvent("error", { error: new Error("boom"), message: "Uncaught boom" }), ["Global error:", expect.objectContaining({ message: "boom" })]],
    ["an error event without an error object", () => new ErrorEvent("error", { message: "Script error." }), ["Global error:", "Script error."]],
    ["an unhandled rejection", () => Object.assign(new Event("unhandledrejection"), { reason: "not_found" }), ["Unhandled promise rejection:", "not_found"]],
  ])("logs %s and nothing else", (_name, makeEvent, expected) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const target = new EventTarget();
    logGlobalErrors(target as unknown as Window);
    const event = makeEvent();
    target.dispatchEvent(event);
    expect(log).toHaveBeenCalledWith(...expected);
    expect(event.defaultPrevented).toBe(false);
  });
});
