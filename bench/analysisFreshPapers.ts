// Papers written after the rules were mended, never used to tune them: the accuracy measured on them is the honest one.
import type { AnsweredPaper } from "../frontend/main/analysis/__tests__/fixtures/answered";

export const FRESH_PAPERS: AnsweredPaper[] = [];
