// Main window start-up: style sheet and font, migrations, browser guards, window fitting and
// error logging, then the root once the start screen's area has loaded.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../styles/app.css";
import { App } from "./root/App";
import { CloseToTrayDialog } from "./window/CloseToTrayDialog";
import { ErrorBoundary } from "./root/ErrorBoundary";
import { startMainWindow } from "./root/startup";
import { loadStartArea } from "./root/lazyAreas";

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
