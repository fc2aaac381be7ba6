# The two set-up commands: `make play` and `make test`. Each installs what is missing, then builds.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CLEARWAY = ./$(BUILD)/app/clearway

.PHONY: all deps configure build play test bench check-content sounds screens item-pictures clean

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
