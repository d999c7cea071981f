#!/usr/bin/env bash
# Many crash trials, where the tests run a few: the service killed with SIGKILL at random moments
# while a client writes presets and settings (every acknowledged write must be there after the
# restart, nothing torn, no temporary file past the next start), and show saves killed mid-write
# (the show old or new, never partial; the next save sweeps what the killed ones left).
#   ORVANTA_CRASH_TRIALS   trials of each (default 100)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/default/bin
export ORVANTA_CRASH_TRIALS=${ORVANTA_CRASH_TRIALS:-100}
echo "crash trials: $ORVANTA_CRASH_TRIALS of each"
"$bin/daemon_api_test" --gtest_filter='StorageCrash.AcknowledgedWritesSurviveKillsAndNoTempFileOutlivesTheNextStart' --gtest_brief=1
"$bin/documents_crash_test" --gtest_brief=1
