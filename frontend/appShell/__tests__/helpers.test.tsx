import { afterEach, describe, expect, it, vi } from "vitest";
import { createRef } from "react";
import { render, screen, fireEvent, cleanup } from "@testing-library/react";
import { mergeClassNames } from "../classNames";
import { makeId } from "../makeId";
import { Button } from "../Button";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("mergeClassNames", () => {
  it.each([
    [["px-3 py-2", "px-4"], "py-2 px-4"],
    [["px-3 py-2", false], "px-3 py-2"],
    [["px-3", null, undefined, "", 0, "py-2"], "px-3 py-2"],
    [["bg-card", "bg-secondary"], "bg-secondary"],
    [["hover:bg-secondary", "hover:bg-muted"], "hover:bg-muted"],
    [["hover:bg-secondary", "bg-muted"], "hover:bg-secondary bg-muted"],
    [["text-sm", "text-2xs"], "text-2xs"],
    [["text-2xs", "text-muted-foreground"], "text-2xs text-muted-foreground"],
    [["bg-primary", "bg-primary/10"], "bg-primary/10"],
    [["shadow-popover", "shadow-modal"], "shadow-modal"],
    [["rounded-lg", "rounded-xl"], "rounded-xl"],
    [[["a", ["b", { c: true, d: false }]]], "a b c"],
  ] as const)("%j gives %j", (parts, expected) => {
    expect(mergeClassNames(...(parts as unknown as Parameters<typeof mergeClassNames>))).toBe(expected);
  });
});

describe("makeId", () => {
  it("joins random base-36 digits and the time in base 36", () => {
    vi.useFakeTimers();
    vi.setSystemTime(1_700_000_000_000);
    vi.spyOn(Math, "random").mockReturnValue(0.5);
    expect(makeId()).toBe("i" + (1_700_000_000_000).toString(36));
  });

  it("gives different ids to records made in the same millisecond", () => {
    const ids = new Set(Array.from({ length: 50 }, makeId));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^[0-9a-z]+$/);
  });
});

describe("Button", () => {
  it("lets the caller's classes win over its size and variant", () => {
    render(
      <Button className="h-12 bg-primary" size="sm">
        Go
      </Button>,
    );
    const classes = screen.getByRole("button", { name: "Go" }).className.split(" ");
    expect(classes).toContain("h-12");
    expect(classes).not.toContain("h-8");
    expect(classes).toContain("bg-primary");
    expect(classes).not.toContain("bg-cta");
    expect(classes).toContain("px-3");
  });

  // Conflicting utilities on one element are decided by the style sheet's order, not the code:
  // every look and size mix must leave exactly one of each kind.
  const KINDS: Record<string, RegExp> = {
    height: /^h-/,
    background: /^bg-/,
    "text size": /^text-(2xs|xs|sm|base|lg)$/,
    gap: /^gap-/,
    "side spacing": /^(px|p)-/,
  };
  const VARIANTS = ["default", "secondary", "outline", "ghost", "destructive"] as const;
  const SIZES = ["default", "xs", "sm", "lg", "icon"] as const;

  it.each(VARIANTS.flatMap((variant) => SIZES.map((size) => [variant, size] as const)))(
    "variant %s, size %s leaves one utility of each kind",
    (variant, size) => {
      render(
        <Button variant={variant} size={size}>
          x
        </Button>,
      );
      const classes = screen.getByRole("button").className.split(" ");
      for (const [kind, pattern] of Object.entries(KINDS)) {
        const found = classes.filter((c) => pattern.test(c));
        expect(found.length, `${kind}: ${found.join(" ")}`).toBeLessThanOrEqual(1);
      }
      expect(classes.filter((c) => /^h-/.test(c))).toHaveLength(1);
    },
  );

  it("passes its reference and other inputs to the button element, with no default type", () => {
    const ref = createRef<HTMLButtonElement>();
    const onClick = vi.fn();
    render(
      <Button ref={ref} onClick={onClick} title="Run" disabled={false}>
        Run
      </Button>,
    );
    const button = screen.getByTitle("Run");
    expect(ref.current).toBe(button);
    expect(button.hasAttribute("type")).toBe(false);
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(Button.displayName).toBe("Button");
  });
});
