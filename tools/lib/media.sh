# Sourced by the scripts that make media from ffmpeg's built-in sources.

# ffmpeg without banner, prompts or version marks in its output, overwriting: every run
# writes the same bytes.
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y -fflags +bitexact -flags:v +bitexact -flags:a +bitexact "$@"; }
