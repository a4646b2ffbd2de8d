#pragma once
// The smallest SDL2 program that shows frames of 640 by 480 ARGB pixels: one window, its
// renderer made as the platform layer makes it, one streaming texture; each frame drains
// the event queue, uploads the pixels and presents them. The anchor of the benchmarks of
// presenting on a real window system.

#include <SDL.h>

#include <cstdint>
#include <vector>

class SdlPresentLoop {
public:
    SdlPresentLoop(int width, int height)
        : m_width(width)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        m_video = true;
        m_window = SDL_CreateWindow("SDL2 loop", 40, 40, width, height, SDL_WINDOW_SHOWN);
        if (m_window)
            m_renderer = SDL_CreateRenderer(m_window, -1, 0);
        if (m_renderer)
            m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    ~SdlPresentLoop()
    {
        if (m_texture)
            SDL_DestroyTexture(m_texture);
        if (m_renderer)
            SDL_DestroyRenderer(m_renderer);
        if (m_window)
            SDL_DestroyWindow(m_window);
        if (m_video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SdlPresentLoop(SdlPresentLoop const&) = delete;
    SdlPresentLoop& operator=(SdlPresentLoop const&) = delete;

    bool Ready() const { return m_texture != nullptr; }

    // One frame of width * height pixels, rows packed.
    void Frame(std::vector<std::uint32_t> const& pixels)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        SDL_UpdateTexture(m_texture, nullptr, pixels.data(), m_width * 4);
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
    }

private:
    int m_width;
    bool m_video = false;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
};
