#!/usr/bin/env bash
# `arvelo-engine --list` names exactly the operations and commands of the page's generated API (`--api-ts`), every one
# declared, among them the questionnaire catalogues the page reads.
set -u
engine=$1
listed=$("$engine" --list) || { echo "not ok - --list failed"; exit 1; }
api=$("$engine" --api-ts) || { echo "not ok - --api-ts failed"; exit 1; }
typed=$(sed -n 's/^  \([A-Za-z_][A-Za-z0-9_]*\): (.*): \(Call\|Command\)<.*/\1/p' <<<"$api" | sort)
failures=0
if [ "$(sort <<<"$listed")" = "$typed" ]; then echo "ok - --list and --api-ts name the same operations"; else
  echo "not ok - --list and --api-ts differ:"; diff <(sort <<<"$listed") <(echo "$typed"); failures=$((failures + 1)); fi
for op in observationQuestionnaire selfReflectionQuestionnaire monthViewFigures dashboardFigures; do
  if grep -qx -- "$op" <<<"$listed"; then echo "ok - $op"; else echo "not ok - $op"; failures=$((failures + 1)); fi
done
exit $failures
