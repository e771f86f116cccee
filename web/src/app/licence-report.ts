// Reading the shipped licence report and its summary: the figures with their fallbacks to older key names,
// and the list's filter and pages.

export const THIRD_PARTY_LICENSE_PAGE_SIZE = 25;

export interface LicenseFile {
  fileName: string;
  text: string;
}
export interface LicensePackage {
  name: string;
  version: string;
  license: string;
  releaseRole: string;
  repository?: string;
  homepage?: string;
  source?: string;
  status: string;
  licenseFiles?: LicenseFile[];
}
export interface SummaryValues {
  runtime: number;
  build: number;
  excluded: number;
  releaseRelevant: number;
  withLicenseOrNotice: number;
  unresolved: number;
  unresolvedNames: string[];
  target: string;
}

type Record_ = Record<string, unknown>;

function first(source: Record_, keys: string[]): unknown {
  for (const key of keys) {
    const value = source[key];
    if (value !== undefined && value !== null) return value;
  }
  return undefined;
}

function count(source: Record_, keys: string[]): number {
  const value = Number(first(source, keys) ?? 0);
  return Number.isFinite(value) ? value : 0;
}

// From the object under `summary` when there is one, else from the top level.
export function thirdPartyLicenseSummaryValues(file: unknown): SummaryValues {
  const top = (file && typeof file === "object" ? file : {}) as Record_;
  const inner = top.summary && typeof top.summary === "object" ? (top.summary as Record_) : top;
  const names = first(inner, ["unresolvedPackages"]);
  return {
    runtime: count(inner, ["runtimeCount", "packageCount"]),
    build: count(inner, ["buildCount"]),
    excluded: count(inner, ["devExcludedCount"]),
    releaseRelevant: count(inner, ["totalReleaseRelevantCount", "packageCount"]),
    withLicenseOrNotice: count(inner, ["withLicenseOrNoticeFile", "withLicenseFile"]),
    unresolved: count(inner, ["unresolved", "unresolvedCount"]),
    unresolvedNames: Array.isArray(names) ? names.map(String) : [],
    target: String(first(inner, ["target"]) ?? first(top, ["target"]) ?? ""),
  };
}

export interface LicensePage {
  listed: LicensePackage[];
  page: number;
  pageCount: number;
  shown: { entry: LicensePackage; key: string }[];
}

// The entries matching the filter, and the page of them (the page limited to the range).
export function licensePage(packages: readonly LicensePackage[], search: string, page: number): LicensePage {
  const filter = search.trim().toLowerCase();
  const listed = filter
    ? packages.filter((entry) => [entry.name, entry.version, entry.license, entry.releaseRole].some((text) => (text ?? "").toLowerCase().includes(filter)))
    : [...packages];
  const pageCount = Math.max(1, Math.ceil(listed.length / THIRD_PARTY_LICENSE_PAGE_SIZE));
  const current = Math.min(Math.max(Number.isInteger(page) ? page : 1, 1), pageCount);
  const start = (current - 1) * THIRD_PARTY_LICENSE_PAGE_SIZE;
  const shown = listed.slice(start, start + THIRD_PARTY_LICENSE_PAGE_SIZE).map((entry, offset) => ({
    entry,
    key: `${entry.name}|${entry.version}|${start + offset}`,
  }));
  return { listed, page: current, pageCount, shown };
}
