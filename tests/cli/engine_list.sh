#!/usr/bin/env bash
# `arvelo-engine --list` names every operation of the questionnaire and record tables.
set -u
engine=$1
listed=$("$engine" --list) || { echo "not ok - --list failed"; exit 1; }
failures=0
for op in observationTypes observationQuestionnaire currentQuestionnaireVersion observationItemsForType \
  questionnaireCanRender observationItemsForEntry observationItemCountLabel observationHelpForItem \
  schoolYearForObservationDate observationMonthKeyForDate observationDateInSchoolYear \
  defaultObservationDateForSchoolYear observationPeriodForSchoolYear observationSchoolYearStatus \
  createEmptyObservationsState normalizeObservationEntry normalizeObservationAnswers normalizeObservationsState \
  normalizeObservationsForProfile compareObservationEntriesByDateDesc observationCompletion summarizeObservationEntry \
  latestObservation observationHasContent observationStudentOptions observationStudentLabel \
  selfReflectionTypes selfReflectionQuestionnaire currentSelfReflectionVersion selfReflectionItemsForType \
  selfReflectionCanRender isValidSelfReflectionDate createEmptySelfReflectionState normalizeSelfReflectionEntry \
  normalizeSelfReflectionAnswers normalizeSelfReflectionState compareSelfReflectionEntriesByDateDesc \
  selfReflectionCompletion summarizeSelfReflectionEntry latestSelfReflectionEntry selfReflectionHasContent; do
  if grep -qx -- "$op" <<<"$listed"; then echo "ok - $op"; else echo "not ok - $op"; failures=$((failures + 1)); fi
done
exit $failures
