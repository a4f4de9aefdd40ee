# Sourced by the build scripts: sets jobs from JOBS, the number of parallel build (and test) jobs,
# or to the number of processors when JOBS is unset or empty. Any other value than a positive
# whole number stops the script before it does anything.
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^0*[1-9][0-9]*$ ]]; then
  echo "JOBS must be a positive whole number (the parallel build jobs), not \"$jobs\"." >&2
  exit 2
fi
