import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { FakeBridge } from "./__tests__/fakeBridge";
import { tx } from "../../appShell/__tests__/testText";

let bridge = new FakeBridge();
vi.mock("../../appShell/ipc", async () => (await import("./__tests__/fakeBridge")).ipcFollowing(() => bridge));

const { ReviewDialog } = await import("./ReviewDialog");
const { saveAutoSortEntry } = await import("./config");
const { openReviewDialog, readReviewQueue, writeReviewQueue } = await import("./reviewQueue");
const { template } = await import("./__tests__/testFixtures");
const { changeLanguage } = await import("../../appShell");
// The dialog loads the placement on its first sort; loaded here, that sort does not wait on the test runner's transform.
await import("./placement");

const INVOICE = "Plomberie Girard SARL\nFACTURE N° 2024-118\nDate de facture : 12/03/2024\nMontant HT : 890,00 €  TVA 10 % : 89,00 €\nTotal TTC : 979,00 €";
const item = (id: string, name: string, over = {}) => ({ id, categoryId: "dl", path: `/home/u/dl/${name}`, fileName: name, reasons: ["uncertain_client", "no_client"], createdAt: 1, ...over });

beforeEach(() => {
  bridge = new FakeBridge();
  localStorage.clear();
  changeLanguage("fr");
  bridge.on("extract_text_excerpts", ({ paths }) => (paths as string[]).map((path) => ({ path, text: INVOICE })));
  bridge.on("open_in_explorer", () => {
    throw "open_failed:no file manager";
  });
  for (const client of ["Martin", "dupont", "Dupont Frères"]) bridge.mkdirs(`/c/${client}`);
  bridge.mkdirs("/c/.trash");
  bridge.write("/home/u/dl/facture.pdf", "%PDF a");
  bridge.write("/home/u/dl/autre.pdf", "%PDF b");
  saveAutoSortEntry({
    categoryId: "dl",
    mode: "auto",
    path: "/home/u/dl",
    label: "dl",
    preset: template({ destinationRoot: "/c", reading: { enabled: true, subfolderBy: "group", rename: false, ai: true } }),
  });
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(cleanup);

const rows = () => screen.queryAllByRole("listitem");

describe("review dialog", () => {
  it("opens on its event with the folder's clients, sorts the chosen one and closes once the queue is empty", async () => {
    writeReviewQueue([item("a", "facture.pdf", { suggestedClient: "Dupont Frères" }), item("b", "autre.pdf")]);
    render(<ReviewDialog />);
    expect(screen.queryByText(tx("reviewTitle"))).toBeNull();
    act(() => openReviewDialog());
    expect(screen.getByText(tx("reviewSubtitle"))).toBeTruthy();
    const [first, second] = screen.getAllByLabelText(tx("reviewPickClient")) as HTMLSelectElement[];
    await waitFor(() => expect([...first.options].map((o) => o.value)).toEqual(["", "dupont", "Dupont Frères", "Martin"]));
    expect([first.value, second.value]).toEqual(["Dupont Frères", ""]);
    expect(screen.getAllByText(tx("reviewReasonNoClient"))).toHaveLength(2);
    const sortButtons = () => screen.getAllByRole("button", { name: tx("reviewSort") }) as HTMLButtonElement[];
    expect(sortButtons().map((b) => b.disabled)).toEqual([false, true]);

    fireEvent.change(first, { target: { value: "Martin" } });
    fireEvent.click(sortButtons()[0]);
    await waitFor(() => expect(rows()).toHaveLength(1));
    expect(bridge.snapshot()["/c/Martin/Factures/facture.pdf"]).toBe("%PDF a");
    expect(readReviewQueue().map((i) => i.id)).toEqual(["b"]);

    fireEvent.click(screen.getByRole("button", { name: tx("reviewLeave") }));
    await waitFor(() => expect(screen.queryByText(tx("reviewTitle"))).toBeNull());
    expect(bridge.snapshot()["/home/u/dl/autre.pdf"]).toBe("%PDF b");
  });

  it.each([
    ["the file is gone", () => bridge.files.delete("/home/u/dl/facture.pdf"), "reviewSort"],
    ["the file manager cannot open it", () => undefined, "reviewOpenFile"],
  ])("marks an item it could not act on (%s) and keeps it", async (_, arrange, button) => {
    arrange();
    writeReviewQueue([item("a", "facture.pdf", { suggestedClient: "Martin" })]);
    render(<ReviewDialog />);
    act(() => openReviewDialog());
    await waitFor(() => expect((screen.getByLabelText(tx("reviewPickClient")) as HTMLSelectElement).value).toBe("Martin"));
    fireEvent.click(screen.getByRole("button", { name: tx(button) }));
    await screen.findByText(`· ${tx("reviewFailed")}`, { exact: false });
    expect(readReviewQueue()).toHaveLength(1);
  });
});
