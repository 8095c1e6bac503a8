// Catches an error thrown while the window's content renders and replaces the whole content by
// a page with the message, the stack and a reload button.
import { Component, type ErrorInfo, type ReactNode } from "react";
import { Button } from "../../appShell/Button";
import { getLanguage, translate } from "../../appShell/i18n";

interface ErrorBoundaryProps {
  children?: ReactNode;
}

interface ErrorBoundaryState {
  error: Error | null;
}

function asError(thrown: unknown): Error {
  return thrown instanceof Error ? thrown : new Error(String(thrown));
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  state: ErrorBoundaryState = { error: null };

  static getDerivedStateFromError(thrown: unknown): ErrorBoundaryState {
    return { error: asError(thrown) };
  }

  componentDidCatch(thrown: unknown, info: ErrorInfo): void {
    console.error("App crashed:", asError(thrown), info.componentStack);
  }

  render(): ReactNode {
    const { error } = this.state;
    if (!error) return this.props.children;
    // The language stored at this moment: the lookup state may be what failed.
    const language = getLanguage();
    const details = error.stack ? `${error.message}\n\n${error.stack}` : error.message;
    return (
      <div className="flex h-screen w-screen items-center justify-center bg-background p-6">
        <div role="alert" className="w-full max-w-[640px] rounded-2xl border border-border bg-card p-6 shadow-modal">
          <h1 className="text-lg font-semibold text-foreground">{translate(language, "errBoundaryTitle")}</h1>
          <p className="mt-1 text-sm text-muted-foreground">{translate(language, "errBoundaryText")}</p>
          <pre className="mt-4 max-h-[50vh] overflow-auto whitespace-pre-wrap break-words rounded-lg bg-secondary p-3 font-mono text-xs text-foreground">
            {details}
          </pre>
          <Button className="mt-4" onClick={() => window.location.reload()}>
            {translate(language, "errReload")}
          </Button>
        </div>
      </div>
    );
  }
}
