#!/usr/bin/env bash
# Renames the engine's boolean queries to their one spelling: IsX() / HasX() / CanX() / WasX().
#
#   rename-predicates.sh [FILE...]
#
# With no arguments it rewrites every C++ file under src/ tests/ bench/ tools/ of the git
# work tree you are in. With arguments it rewrites only those files (handy after a merge
# conflict: resolve, then run it on the conflicted files). Idempotent: running it twice
# changes nothing the second time, since no new name is matched by an old pattern.
#
# Matching is word-boundary aware: an old name is replaced only when it is a whole word
# directly followed by its call parentheses, so `m_Enabled`, `enabledColor`, `IsEnabled()`
# or "changed (a glyph" in a comment are left alone. Members of std types with the same
# name (say std::future::valid()) would be renamed too and then fail to compile, so such a
# slip cannot pass silently; none exists in the tree today.
#
# It also deletes the three old-spelling forwarders (QuitRequested, InEndOfFrame,
# isActiveAndEnabled) from the engine headers, so that exactly one spelling remains.
set -euo pipefail

if [ "$#" -gt 0 ]; then
    files=("$@")
else
    root=$(git rev-parse --show-toplevel)
    cd "$root"
    mapfile -t files < <(git ls-files -- src tests bench tools |
        grep -E '\.(h|hh|hpp|inl|c|cc|cpp|cxx)$' || true)
fi

[ "${#files[@]}" -gt 0 ] || exit 0

# old -> new. Queries without arguments: matched as `old()`.
read -r -d '' NOARGS <<'EOF' || true
enabled IsEnabled
activeSelf IsActiveSelf
activeInHierarchy IsActiveInHierarchy
isActiveAndEnabled IsActiveAndEnabled
QuitRequested IsQuitRequested
InEndOfFrame IsInEndOfFrame
followRedirects IsFollowingRedirects
isSent IsSent
isDone IsDone
isNetworkError IsNetworkError
scanning IsScanning
isFocused IsFocused
isMasked IsMasked
TakesFocus CanTakeFocus
isRootCanvas IsRootCanvas
isPressed IsPressed
isHovered IsHovered
hasPendingPosition HasPendingPosition
changed HasChanged
finished IsFinished
isPlaying IsPlaying
isLooping IsLooping
ended HasEnded
isRenderTarget IsRenderTarget
headless IsHeadless
hasCustomProjection HasCustomProjection
Available IsAvailable
hasCameraPose HasCameraPose
accepted IsAccepted
valid IsValid
Valid IsValid
MarkerVisible IsMarkerVisible
PacesItself IsSelfPaced
Vectorised IsVectorised
EOF

# old -> new. Queries that take arguments: matched as `old(`.
read -r -d '' WITHARGS <<'EOF' || true
GetMouseButtonDown WasMouseButtonPressed
GetMouseButtonUp WasMouseButtonReleased
GetMouseButton IsMouseButtonHeld
EOF

perl_prog='
BEGIN {
    for my $line (split /\n/, $ENV{RP_NOARGS}) { my ($o, $n) = split " ", $line; push @noargs, [$o, $n] if $n; }
    for my $line (split /\n/, $ENV{RP_WITHARGS}) { my ($o, $n) = split " ", $line; push @withargs, [$o, $n] if $n; }
}
# The forwarders kept for branches in flight go: one spelling, no aliases.
s/^[ \t]*bool (?:QuitRequested|InEndOfFrame|isActiveAndEnabled)\(\) const \{ return Is\w+\(\); \}[^\n]*\n//mg;
for my $p (@noargs) { my ($o, $n) = @$p; s/(?<![\w~])\Q$o\E\(\)/$n()/g; }
for my $p (@withargs) { my ($o, $n) = @$p; s/(?<![\w~])\Q$o\E(?=\()/$n/g; }
'

export RP_NOARGS="$NOARGS" RP_WITHARGS="$WITHARGS"
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    # Rewrite only files that change, so their timestamps (and the build) stay put otherwise.
    tmp=$(mktemp)
    perl -0777 -pe "$perl_prog" "$f" >"$tmp"
    if cmp -s "$f" "$tmp"; then
        rm -f "$tmp"
    else
        cat "$tmp" >"$f"
        rm -f "$tmp"
        echo "renamed: $f"
    fi
done
