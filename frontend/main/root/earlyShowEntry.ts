// The main page's first script, inlined into the page at build time (see earlyShow).
import { showWindowEarly, type EarlyPage } from "./earlyShow";

void showWindowEarly(window as EarlyPage);
