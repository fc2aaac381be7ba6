# The two set-up commands: `make play` and `make test`. Each installs what is missing, then builds.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CLEARWAY = ./$(BUILD)/app/clearway

.PHONY: all deps configure build play test bench check-content sounds screens item-pictures clean
.PHONY: test-sanitize fuzz soak soak-offscreen

all: build

deps:
	bash tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# Without a display (a server, a container) the game plays itself offscreen (--autoplay) for 60 seconds
# and leaves screenshots, so the command still shows that it plays.
PLAY_SHOTS = $(BUILD)/play
play: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(CLEARWAY) $(ARGS); \
	else \
	  mkdir -p $(PLAY_SHOTS); \
	  echo "no display found: the game plays itself offscreen for 60 s (--autoplay)"; \
	  SDL_VIDEODRIVER=offscreen $(CLEARWAY) --offscreen --autoplay --data-dir $(PLAY_SHOTS)/data \
	    --screenshot $(PLAY_SHOTS)/01-menu.png@1 --screenshot $(PLAY_SHOTS)/02-play.png@8 \
	    --screenshot $(PLAY_SHOTS)/03-play.png@20 --screenshot $(PLAY_SHOTS)/04-play.png@35 \
	    --screenshot $(PLAY_SHOTS)/05-end.png@60 $(ARGS) \
	  && echo "screenshots written to $(PLAY_SHOTS)/"; \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

# Every test again in a build of its own with AddressSanitizer and UndefinedBehaviorSanitizer: any
# report fails the test that caused it. tools/sanitize/ holds the suppression files (the GL driver
# keeps a few allocations until exit, which is no fault of ours).
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
# The software GL driver stays loaded for the whole run: unloaded at exit, the few allocations it keeps
# until then would be reported from a module LeakSanitizer can no longer name, which no suppression
# can match. The sanitizer's runtime must come first.
SANITIZE_PRELOAD = $(shell gcc -print-file-name=libasan.so) $(firstword $(wildcard /usr/lib/*/dri/swrast_dri.so))
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_C_FLAGS="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	cd $(SANITIZE_BUILD) && LD_PRELOAD="$(SANITIZE_PRELOAD)" \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitize/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tools/sanitize/ubsan.supp \
	  ctest --output-on-failure -j$(JOBS) --timeout 1800

# The content fuzzer at length: FUZZ_CASES cases shared by FUZZ_JOBS processes, each with its own
# seed. A crash or hang stops that process; its input is kept under tests/fuzz/found/.
FUZZ_CASES ?= 1000000
FUZZ_JOBS ?= $(JOBS)
FUZZ_SEED ?= 1
fuzz: build
	bash tools/fuzz.sh $(BUILD) $(FUZZ_CASES) $(FUZZ_JOBS) $(FUZZ_SEED)

# Half an hour of game time played by the game itself with --autoplay (tools/soak.py): resident memory
# at every level build, each level's peak and low and every minute; a stuck screen or level peaks
# spreading over 2 MiB after the first level fails it. $(BUILD)/bench/soak/cw_soak does the same
# in-process with the heap figures. soak-offscreen: ten levels drawn offscreen at 540x960, at most
# 130 MiB, peaks and lows flat within 5 MiB.
soak: build
	python3 tools/soak.py --bin $(CLEARWAY) $(ARGS)

soak-offscreen: build
	python3 tools/soak.py --bin $(CLEARWAY) --offscreen $(ARGS)

bench: build
	@for b in $(BUILD)/bench/*/cw_bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done; true

# The README's pictures of every item kind, rendered by the game from a catalogue scene.
item-pictures: build
	python3 tools/item-pictures/item-pictures.py --bin $(CLEARWAY)

check-content: build
	$(CLEARWAY) --check-content

# The interface in five window shapes, written to docs/screens/.
screens: build
	bash tools/screens.sh $(BUILD)

# Writes every sound under content/Sounds from the recipes in tools/soundgen.
sounds: build
	./$(BUILD)/tools/soundgen/cw_soundgen content

clean:
	rm -rf $(BUILD)
