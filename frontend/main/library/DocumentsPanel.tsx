// "My documents": search, deadlines, sets to send and retention over the documents library.
import { useEffect, useMemo, useRef, useState } from "react";
import { AlertTriangle, Archive, CalendarClock, Check, FolderOutput, Library, Search, X } from "lucide-react";
import { Button, mergeClassNames, type TranslateFn } from "../../appShell";
import { commands } from "../../appShell/commands";
import * as fs from "../../appShell/services/fs";
import { PageHeader } from "../kit/layout";
import { SegmentedControl } from "../kit/SegmentedControl";
import { assembleBundle, BUNDLES, filterDocsByPerson, listBundlePeople, prepareBundle } from "./bundles";
import { listDeadlines, markRemindersSeen, readReminderMarks, remindersToShow, type DeadlineItem } from "./deadlines";
import { LibraryDocumentRow } from "./LibraryDocumentRow";
import type { DocumentsTab } from "./openRequest";
import { formatDocDate, listArchivable } from "./retention";
import { searchLibrary } from "./search";
import { forgetLibraryPaths, LIBRARY_CHANGED_EVENT, loadLibrary, type LibraryDocument } from "./store";

export interface DocumentsPanelProps {
  t: TranslateFn;
  lang: "fr" | "en";
  initialTab?: DocumentsTab;
  onStartAI: () => void;
  onClose: () => void;
  showToast: (message: string, kind: "success" | "error") => void;
}

const RECENT_COUNT = 30;
const MISSING_CHECK_COUNT = 60;

function DeadlineNote({ item, t, lang }: { item: DeadlineItem; t: TranslateFn; lang: "fr" | "en" }) {
  const date = formatDocDate(item.date, lang);
  const when = item.daysLeft < 0 ? t("docDaysAgo", { n: -item.daysLeft }) : item.daysLeft === 0 ? t("docToday") : t("docInDays", { n: item.daysLeft });
  return (
    <span className={mergeClassNames("inline-flex items-center gap-1", item.daysLeft <= 30 && "text-warning")}>
      <CalendarClock size={12} aria-hidden="true" />
      {t(item.kind === "expiry" ? "docExpires" : "docDue", { date })} · {when}
    </span>
  );
}

export function DocumentsPanel({ t, lang, initialTab = "search", onStartAI, onClose, showToast }: DocumentsPanelProps) {
  const [docs, setDocs] = useState<LibraryDocument[]>(() => loadLibrary().docs);
  const [marks, setMarks] = useState<Set<string>>(() => readReminderMarks());
  const [tab, setTab] = useState<DocumentsTab>(initialTab);
  const [query, setQuery] = useState("");
  const [missing, setMissing] = useState<ReadonlySet<string>>(new Set());
  const [bundleId, setBundleId] = useState("rental");
  const [person, setPerson] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [now] = useState(() => new Date());
  const search = useRef<HTMLInputElement>(null);

  useEffect(() => setTab(initialTab), [initialTab]);
  useEffect(() => search.current?.focus(), []);
  useEffect(() => {
    const reload = () => {
      setDocs(loadLibrary().docs);
      setMarks(readReminderMarks());
    };
    window.addEventListener(LIBRARY_CHANGED_EVENT, reload);
    return () => window.removeEventListener(LIBRARY_CHANGED_EVENT, reload);
  }, []);

  const listed = useMemo(() => {
    if (query.trim()) return searchLibrary(docs, query).map((h) => h.doc);
    return [...docs]
      .sort((a, b) => b.addedAt - a.addedAt || ((b.facts.date ?? "") > (a.facts.date ?? "") ? 1 : (b.facts.date ?? "") < (a.facts.date ?? "") ? -1 : 0))
      .slice(0, RECENT_COUNT);
  }, [docs, query]);
  const deadlines = useMemo(() => listDeadlines(docs, now), [docs, now]);
  const reminders = useMemo(() => remindersToShow(deadlines, marks), [deadlines, marks]);
  const archivable = useMemo(() => listArchivable(docs, now), [docs, now]);
  const people = useMemo(() => listBundlePeople(docs), [docs]);
  const chosenPerson = people.length >= 2 ? (person && people.includes(person) ? person : people[0]) : null;
  const bundle = BUNDLES.find((b) => b.id === bundleId) ?? BUNDLES[0];
  const lines = useMemo(() => assembleBundle(bundle, filterDocsByPerson(docs, chosenPerson), now), [bundle, docs, chosenPerson, now]);

  // The first listed paths not known missing are checked one by one; an overtaken round is dropped.
  const round = useRef(0);
  useEffect(() => {
    const mine = ++round.current;
    const paths = listed.map((d) => d.path).filter((p) => !missing.has(p)).slice(0, MISSING_CHECK_COUNT);
    void (async () => {
      const gone: string[] = [];
      for (const path of paths) {
        if (round.current !== mine) return;
        const present = await fs.exists(path).catch(() => true);
        if (!present) gone.push(path);
      }
      if (round.current === mine && gone.length > 0) setMissing((m) => new Set([...m, ...gone]));
    })();
  }, [listed]);

  // Seeing the deadlines ends their reminders.
  useEffect(() => {
    if (tab === "deadlines") markRemindersSeen(remindersToShow(deadlines, readReminderMarks()).markSeen);
  }, [tab, deadlines]);

  const markMissing = (paths: string[]) => setMissing((m) => new Set([...m, ...paths]));
  const show = async (doc: LibraryDocument) => {
    try {
      await commands.open_in_explorer(doc.path);
    } catch {
      if (await fs.exists(doc.path).catch(() => true)) showToast(t("docShowFailed"), "error");
      else markMissing([doc.path]);
    }
  };
  const forget = (doc: LibraryDocument) => forgetLibraryPaths([doc.path]);
  const prepare = async () => {
    if (busy || lines.every((l) => l.docs.length === 0)) return;
    setBusy(true);
    try {
      const result = await prepareBundle(lines, bundle, chosenPerson, now, lang);
      markMissing(result.failed.map((d) => d.path));
      if (result.copied > 0) showToast(t("docBundleDone", { n: result.copied }), "success");
      else showToast(t("docBundleFailed"), "error");
    } catch (error) {
      console.error("Dossier à envoyer impossible :", error);
      showToast(t("docBundleFailed"), "error");
    } finally {
      setBusy(false);
    }
  };

  const row = (doc: LibraryDocument, note?: DeadlineItem) => (
    <LibraryDocumentRow
      key={`${doc.path}|${note?.kind ?? ""}`}
      doc={doc}
      t={t}
      lang={lang}
      missing={missing.has(doc.path)}
      note={note ? <DeadlineNote item={note} t={t} lang={lang} /> : undefined}
      onShow={(d) => void show(d)}
      onForget={forget}
    />
  );

  const header = (
    <PageHeader
      mode="sort"
      crumb={t("modeRanger")}
      icon={<Library size={18} aria-hidden="true" className="text-mode-sort" />}
      title={t("docTitle")}
      subtitle={t("docSubtitle", { n: docs.length })}
      actions={
        <button type="button" aria-label={t("close")} title={t("close")} onClick={onClose} className="flex h-8 w-8 items-center justify-center rounded-full text-muted-foreground hover:bg-secondary">
          <X size={16} aria-hidden="true" />
        </button>
      }
    />
  );

  if (docs.length === 0) {
    return (
      <div data-testid="documents" className="flex h-full flex-col gap-4 p-5">
        {header}
        <div className="rounded-2xl border border-border bg-card p-6 text-center">
          <p className="text-sm font-semibold text-foreground">{t("docEmptyTitle")}</p>
          <p className="mx-auto mt-1 max-w-md text-xs text-muted-foreground">{t("docEmptyText")}</p>
          <Button size="sm" className="mt-4" onClick={onStartAI}>
            {t("docEmptyAction")}
          </Button>
        </div>
      </div>
    );
  }

  const heading = (text: string) => <p className="mb-1 px-2 text-xs font-semibold text-muted-foreground">{text}</p>;
  const hint = (text: string) => <p className="mb-2 px-2 text-xs text-muted-foreground">{text}</p>;

  let content;
  if (tab === "search") {
    content = (
      <>
        {heading(query.trim() ? t("docResults", { n: listed.length }) : t("docRecent"))}
        {listed.length === 0 ? hint(t("docNoResult")) : <ul>{listed.map((d) => row(d))}</ul>}
      </>
    );
  } else if (tab === "deadlines") {
    content =
      deadlines.length === 0 ? (
        hint(t("docNoDeadline"))
      ) : (
        <>
          {hint(t("docDeadlinesHint"))}
          <ul>{deadlines.map((item) => row(item.doc, item))}</ul>
        </>
      );
  } else if (tab === "bundles") {
    content = (
      <div className="space-y-3">
        <SegmentedControl value={bundle.id} options={BUNDLES.map((b) => ({ value: b.id, label: b.title[lang] }))} onChange={setBundleId} />
        {hint(bundle.description[lang])}
        {people.length >= 2 ? (
          <label className="flex items-center gap-2 px-2 text-xs text-muted-foreground">
            {t("docBundleFor")}
            <select value={chosenPerson ?? ""} onChange={(e) => setPerson(e.target.value)} className="rounded-md border border-border bg-card px-2 py-1 text-xs text-foreground">
              {people.map((p) => (
                <option key={p} value={p}>
                  {p}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        {lines.map((line) => {
          const ok = line.missing <= 0;
          const optional = line.req.optional === true;
          return (
            <div key={line.req.id} data-testid="bundle-line" className="flex items-start gap-2 rounded-xl border border-border p-3">
              {ok ? (
                <Check size={16} aria-hidden="true" className="mt-0.5 text-success" />
              ) : (
                <AlertTriangle size={16} aria-hidden="true" className={mergeClassNames("mt-0.5", optional ? "text-muted-foreground" : "text-warning")} />
              )}
              <div className="min-w-0 text-xs">
                <p className="font-medium text-foreground">
                  {line.req.label[lang]} {optional ? <span className="font-normal text-muted-foreground">({t("docOptional")})</span> : null}
                </p>
                {line.docs.map((d) => (
                  <p key={d.path} className={mergeClassNames("truncate text-muted-foreground", missing.has(d.path) && "line-through")}>
                    {d.name}
                  </p>
                ))}
                {!ok ? (
                  <p className={optional ? "text-muted-foreground" : "text-warning"}>
                    {line.docs.length > 0 ? t("docBundleMissingSome", { n: line.missing }) : t("docBundleMissing")}
                  </p>
                ) : null}
                {line.stale ? <p className="text-warning">{t("docBundleStale")}</p> : null}
              </div>
            </div>
          );
        })}
        {hint(t("docBundleHint"))}
        <Button size="sm" disabled={busy || lines.every((l) => l.docs.length === 0)} onClick={() => void prepare()}>
          <FolderOutput size={14} aria-hidden="true" />
          {t("docBundlePrepare")}
        </Button>
      </div>
    );
  } else {
    content = (
      <>
        {hint(t("docKeepHint"))}
        {archivable.length === 0 ? (
          hint(t("docKeepNone"))
        ) : (
          <>
            {heading(t("docKeepArchivable", { n: archivable.length }))}
            <ul>{archivable.map((d) => row(d))}</ul>
          </>
        )}
      </>
    );
  }

  return (
    <div data-testid="documents" className="flex h-full min-h-0 flex-col gap-3 p-5">
      {header}
      <label className="flex items-center gap-2 rounded-xl border border-border bg-card px-3 py-2">
        <Search size={14} aria-hidden="true" className="text-muted-foreground" />
        <input
          ref={search}
          value={query}
          aria-label={t("docSearchPh")}
          placeholder={t("docSearchPh")}
          onChange={(e) => {
            setQuery(e.target.value);
            setTab("search");
          }}
          className="min-w-0 flex-1 bg-transparent text-[13px] text-foreground outline-none placeholder:text-subtle"
        />
      </label>
      <SegmentedControl<DocumentsTab>
        value={tab}
        onChange={setTab}
        options={[
          { value: "search", label: t("docTabSearch"), icon: <Search size={13} aria-hidden="true" /> },
          {
            value: "deadlines",
            label: deadlines.length > 0 ? t("docTabDeadlinesN", { n: deadlines.length }) : t("docTabDeadlines"),
            icon: <CalendarClock size={13} aria-hidden="true" className={reminders.show.length > 0 ? "text-warning" : undefined} />,
          },
          { value: "bundles", label: t("docTabBundles"), icon: <FolderOutput size={13} aria-hidden="true" /> },
          { value: "keep", label: t("docTabKeep"), icon: <Archive size={13} aria-hidden="true" /> },
        ]}
      />
      <div className="min-h-0 flex-1 overflow-y-auto rounded-2xl border border-border bg-card p-2">{content}</div>
    </div>
  );
}
