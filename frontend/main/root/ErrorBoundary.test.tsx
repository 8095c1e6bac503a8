import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { ErrorBoundary } from "./ErrorBoundary";
import { tx } from "../../appShell/__tests__/testText";

afterEach(cleanup);

function Thrower({ value }: { value: unknown }): never {
  throw value;
}

describe("ErrorBoundary", () => {
  it("shows its content while nothing fails", () => {
    render(
      <ErrorBoundary>
        <p>content</p>
      </ErrorBoundary>,
    );
    expect(screen.getByText("content")).toBeTruthy();
  });

  it.each([
    ["an error object", new Error("Cannot read the template list"), "Cannot read the template list"],
    ["a thrown text", "plain failure", "plain failure"],
    ["a thrown number", 42, "42"],
  ])("replaces the whole content and shows the message of %s", (_name, thrown, message) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    render(
      <ErrorBoundary>
        <p>sibling</p>
        <Thrower value={thrown} />
      </ErrorBoundary>,
    );
    expect(screen.queryByText("sibling")).toBeNull();
    expect(screen.getByRole("heading").textContent).toBe(tx("errBoundaryTitle"));
    expect(screen.getByText(tx("errBoundaryText"))).toBeTruthy();
    expect(document.querySelector("pre")!.textContent!.startsWith(message)).toBe(true);
    expect(screen.getByRole("button", { name: tx("errReload") })).toBeTruthy();
    expect(log).toHaveBeenCalledWith("App crashed:", expect.objectContaining({ message }), expect.anything());
  });

  it("adds the stack after an empty line", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const error = new Error("broken");
    error.stack = "Error: broken\n    at Page (page.tsx:1:1)";
    render(
      <ErrorBoundary>
        <Thrower value={error} />
      </ErrorBoundary>,
    );
    expect(document.querySelector("pre")!.textContent).toBe("broken\n\nError: broken\n    at Page (page.tsx:1:1)");
  });
});
