// Contrast as the user sees it: an element's text colour against the colour painted behind it,
// translucent backgrounds of its ancestors composed down to the page's.
import type { Locator } from "playwright-core";

export interface Contrast {
  text: string;
  ratio: number;
}

/**
 * The WCAG contrast ratio of each matched element's text against its painted background: the
 * lowest over every colour a gradient behind it passes through, with the opacity of the element
 * and its ancestors applied to text and background alike (a dimmed control reads as dimmed).
 */
export async function textContrasts(controls: Locator): Promise<Contrast[]> {
  return controls.evaluateAll((els) => {
    type Rgba = [number, number, number, number];
    const probe = document.createElement("canvas").getContext("2d", { willReadFrequently: true })!;
    const parse = (css: string): Rgba => {
      probe.fillStyle = "#000";
      probe.fillStyle = css;
      probe.clearRect(0, 0, 1, 1);
      probe.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = probe.getImageData(0, 0, 1, 1).data;
      return [r, g, b, a / 255];
    };
    const over = (top: Rgba, under: Rgba): Rgba => {
      const a = top[3];
      return [top[0] * a + under[0] * (1 - a), top[1] * a + under[1] * (1 - a), top[2] * a + under[2] * (1 - a), 1];
    };
    // The colours an element paints behind its content: its background colour, and each colour
    // stop of a gradient in its background image (the text may sit over any of them).
    const COLOUR = /(?:rgba?|hsla?|oklch|oklab|lab|lch|color)\([^()]*\)/g;
    const paints = (el: Element): Rgba[] => {
      const style = getComputedStyle(el);
      const base = parse(style.backgroundColor);
      // Images sized in a few pixels (a drop-down's caret, an icon) sit beside the text, not behind it.
      const small = style.backgroundSize.split(",").every((size) => {
        const m = size.trim().match(/^([\d.]+)px(?: ([\d.]+)px)?$/);
        return m !== null && Number(m[1]) <= 24 && Number(m[2] ?? m[1]) <= 24;
      });
      const stops = small ? [] : (style.backgroundImage.match(COLOUR) ?? []).map(parse).filter((c) => c[3] > 0);
      return stops.length ? stops.map((c) => over(c, base)) : base[3] > 0 ? [base] : [];
    };
    // Every backdrop a point of `el` may show, composed down to the page's.
    const backdrops = (el: Element | null): Rgba[] => {
      let under: Rgba[] = [[255, 255, 255, 1]];
      const chain: Element[] = [];
      for (let e = el; e; e = e.parentElement) chain.push(e);
      for (const e of chain.reverse()) {
        const layer = paints(e);
        if (layer.length === 0) continue;
        under = layer.flatMap((top) => (top[3] >= 1 ? [top] : under.map((u) => over(top, u))));
      }
      return under;
    };
    const luminance = ([r, g, b]: Rgba) => {
      const lin = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
    };
    const ratio = (a: Rgba, b: Rgba) => {
      const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (hi + 0.05) / (lo + 0.05);
    };
    return els.map((el) => {
      // Opacity: the outermost dimmed ancestor's group is laid over what lies behind it.
      let alpha = 1;
      let group: Element | null = null;
      for (let e: Element | null = el; e; e = e.parentElement) {
        const o = Number(getComputedStyle(e).opacity);
        if (o < 1) [alpha, group] = [alpha * o, e];
      }
      const outside = group ? backdrops(group.parentElement) : [];
      let worst = Infinity;
      const colour = parse(getComputedStyle(el).color);
      for (const bg of backdrops(el)) {
        const fg = over(colour, bg);
        if (!group) worst = Math.min(worst, ratio(fg, bg));
        for (const o of outside) worst = Math.min(worst, ratio(over([fg[0], fg[1], fg[2], alpha], o), over([bg[0], bg[1], bg[2], alpha], o)));
      }
      const label = (el as HTMLSelectElement).selectedOptions?.[0]?.textContent ?? el.textContent ?? "";
      return { text: label.trim().slice(0, 60), ratio: Math.round(worst * 100) / 100 };
    });
  });
}

/** The contrast ratio of two painted colours (CSS texts, opaque). */
export async function colourContrast(on: Locator, a: string, b: string): Promise<number> {
  return on.evaluate(
    (_, [a, b]) => {
      const ctx = document.createElement("canvas").getContext("2d")!;
      const lum = (css: string) => {
        ctx.clearRect(0, 0, 1, 1);
        ctx.fillStyle = css;
        ctx.fillRect(0, 0, 1, 1);
        const px = Array.from(ctx.getImageData(0, 0, 1, 1).data.slice(0, 3));
        const lin = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
        return 0.2126 * lin(px[0]) + 0.7152 * lin(px[1]) + 0.0722 * lin(px[2]);
      };
      const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
      return (hi + 0.05) / (lo + 0.05);
    },
    [a, b] as const,
  );
}
