import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, render, screen } from "@testing-library/react";
import { useState } from "react";
import { useOverlayLayer, useOverlayOpen, useOverlayTurn } from "./overlayStack";

afterEach(cleanup);

/** An ordinary dialog: an overlay while `open`. */
function Plain({ open }: { open: boolean }) {
  const [layer] = useState(() => Symbol("plain"));
  useOverlayLayer(layer, open);
  return null;
}

/** A dialog that opens of its own accord once `due`, and counts as an overlay while shown. */
function Waiting({ name, due }: { name: string; due: boolean }) {
  const shown = useOverlayTurn(due);
  return shown ? <Shown name={name} /> : null;
}
function Shown({ name }: { name: string }) {
  const [layer] = useState(() => Symbol(name));
  useOverlayLayer(layer);
  return <p>{name}</p>;
}

function Probe() {
  return <span data-testid="open">{String(useOverlayOpen())}</span>;
}

interface Scene {
  plain: boolean;
  offer: boolean;
  prompt: boolean;
}
const scene = ({ plain, offer, prompt }: Scene) => (
  <>
    <Plain open={plain} />
    <Waiting name="offer" due={offer} />
    <Waiting name="prompt" due={prompt} />
    <Probe />
  </>
);
const visible = () => ["offer", "prompt"].filter((name) => screen.queryByText(name) !== null);

describe("dialogs that open of their own accord", () => {
  it("wait while an ordinary dialog is open and show once it closes", () => {
    const { rerender } = render(scene({ plain: true, offer: true, prompt: false }));
    expect(visible()).toEqual([]);
    rerender(scene({ plain: false, offer: true, prompt: false }));
    expect(visible()).toEqual(["offer"]);
    expect(screen.getByTestId("open").textContent).toBe("true");
  });

  it.each([
    ["falling due together", { plain: false, offer: true, prompt: true }],
    ["both held back by a dialog that then closes", { plain: true, offer: true, prompt: true }],
  ])("show one at a time when %s, the other after the first closes", (_case, first) => {
    const { rerender } = render(scene(first));
    if (first.plain) {
      expect(visible()).toEqual([]);
      rerender(scene({ ...first, plain: false }));
    }
    expect(visible()).toHaveLength(1);
    const [shown] = visible();
    rerender(scene({ plain: false, offer: shown !== "offer", prompt: shown !== "prompt" }));
    expect(visible()).toEqual([shown === "offer" ? "prompt" : "offer"]);
    rerender(scene({ plain: false, offer: false, prompt: false }));
    expect(visible()).toEqual([]);
    expect(screen.getByTestId("open").textContent).toBe("false");
  });

  it("stays up when an ordinary dialog opens over it", () => {
    const { rerender } = render(scene({ plain: false, offer: true, prompt: false }));
    rerender(scene({ plain: true, offer: true, prompt: false }));
    expect(visible()).toEqual(["offer"]);
  });

  it("hands the turn on when the holder unmounts", () => {
    const { rerender } = render(
      <>
        <Waiting name="offer" due />
        <Waiting name="prompt" due />
      </>,
    );
    const [shown] = visible();
    act(() =>
      rerender(
        <>
          {shown === "offer" ? null : <Waiting name="offer" due />}
          {shown === "prompt" ? null : <Waiting name="prompt" due />}
        </>,
      ),
    );
    expect(visible()).toEqual([shown === "offer" ? "prompt" : "offer"]);
  });
});
