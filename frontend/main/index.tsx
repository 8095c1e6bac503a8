// Main window start-up: style sheet and font, migrations, browser guards, window fitting and
// error logging, then the root once the start screen's area has loaded.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../styles/app.css";
import { App } from "./shell/root/App";
import { CloseToTrayDialog } from "./shell/window/CloseToTrayDialog";
import { ErrorBoundary } from "./shell/root/ErrorBoundary";
import { startMainWindow } from "./shell/root/startup";
import { loadStartArea } from "./shell/root/lazyAreas";

startMainWindow();

// A chunk that fails to load fails again when rendered, inside the error boundary.
void loadStartArea()
  .catch((error: unknown) => console.error("Start screen not loaded:", error))
  .finally(() =>
    createRoot(document.getElementById("root")!).render(
      <StrictMode>
        <ErrorBoundary>
          <App />
          <CloseToTrayDialog />
        </ErrorBoundary>
      </StrictMode>,
    ),
  );
