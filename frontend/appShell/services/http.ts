// The HTTP client service, shaped like the browser's fetch. It reaches only plain-HTTP
// addresses on this machine; any other address rejects with
// "url not allowed on the configured scope: <url>". Outside the desktop shell it rejects
// as an unreachable network would.
import { invoke, isDesktopShell } from "../ipc";
import { base64FromBytes, bytesFromBase64 } from "./outside";

export interface ClientOptions {
  /** Milliseconds allowed to connect. */
  connectTimeout?: number;
  maxRedirections?: number;
}

interface Head {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
}

const NULL_BODY_STATUS = new Set([101, 103, 204, 205, 304]);

function abortError(): DOMException {
  return new DOMException("The operation was aborted.", "AbortError");
}

async function bodyOf(body: BodyInit | null | undefined): Promise<{ data?: string; dataBase64?: string }> {
  if (body === null || body === undefined) return {};
  if (typeof body === "string") return { data: body };
  if (body instanceof URLSearchParams) return { data: body.toString() };
  const bytes = new Uint8Array(await new Response(body).arrayBuffer());
  return { dataBase64: base64FromBytes(bytes) };
}

export async function fetch(input: string | URL, init: RequestInit & ClientOptions = {}): Promise<Response> {
  if (!isDesktopShell()) throw new TypeError("desktop shell unavailable");
  const signal = init.signal;
  if (signal?.aborted) throw abortError();

  const headers: [string, string][] = [];
  new Headers(init.headers).forEach((value, key) => headers.push([key, value]));
  const clientConfig = {
    method: init.method ?? "GET",
    url: String(input),
    headers,
    ...(await bodyOf(init.body)),
    connectTimeout: init.connectTimeout ?? null,
    maxRedirections: init.maxRedirections ?? null,
  };

  const rid = await invoke<number>("plugin:http|fetch", { clientConfig });
  const cancel = () => void invoke("plugin:http|fetch_cancel", { rid }).catch(() => undefined);
  if (signal?.aborted) {
    cancel();
    throw abortError();
  }
  signal?.addEventListener("abort", cancel, { once: true });

  let head: Head;
  try {
    head = await invoke<Head>("plugin:http|fetch_send", { rid });
  } catch (e) {
    if (signal?.aborted) throw abortError();
    throw e;
  }

  const nullBody = NULL_BODY_STATUS.has(head.status) || init.method?.toUpperCase() === "HEAD";
  const stream = nullBody
    ? null
    : new ReadableStream<Uint8Array>({
        async pull(controller) {
          try {
            const chunk = await invoke<{ data: string; done: boolean }>("plugin:http|fetch_read_body", { rid });
            if (chunk.done) {
              signal?.removeEventListener("abort", cancel);
              controller.close();
            } else if (chunk.data) {
              controller.enqueue(bytesFromBase64(chunk.data));
            }
          } catch (e) {
            controller.error(signal?.aborted ? abortError() : e);
          }
        },
        cancel() {
          void invoke("plugin:http|fetch_cancel_body", { rid }).catch(() => undefined);
        },
      });
  if (nullBody) void invoke("plugin:http|fetch_cancel_body", { rid }).catch(() => undefined);

  const response = new Response(stream, { status: head.status, statusText: head.statusText, headers: head.headers });
  Object.defineProperty(response, "url", { value: head.url });
  return response;
}
