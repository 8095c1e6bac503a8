// How long a hostile answer keeps AI Create busy between its arrival and the error line:
// a 10 MB answer, and one just under the size cap that must be read in full.
import { bench, describe } from "vitest";
import { generatePlan, type CallAI } from "../frontend/main/ai-create";

const tenMegabytes = JSON.stringify({ categories: [{ name: "A", templates: ["x".repeat(10 * 1024 * 1024)] }] });
const underCap = JSON.stringify({
  categories: Array.from({ length: 2500 }, (_, i) => ({ name: `Cat ${i}`, icon: "Grid", templates: Array.from({ length: 10 }, (_, j) => `T${j}`) })),
}).slice(0, 250 * 1024);

const answering = (content: string): CallAI => async () => ({ content });
const planOnly = async (content: string): Promise<void> => {
  await generatePlan(answering(content), "Photographe", "work", "fr", () => {}).catch(() => undefined);
};

describe("AI Create: answer arrival to error", () => {
  bench("10 MB answer", () => planOnly(tenMegabytes));
  bench("answer just under the cap, cut mid-JSON", () => planOnly(underCap));
});
