# The test picture: red, green, blue and white quarters (top left, top right,
# bottom left, bottom right), 320x240 at 25 frames a second, as an ffmpeg lavfi
# graph. The tests' movies and the benchmarks' are made from it.
#   movie_quarters_graph(OUT SECONDS): the graph for a movie of SECONDS
function(movie_quarters_graph out seconds)
    set(q "size=160x120:rate=25:duration=${seconds}")
    set(${out}
        "color=c=red:${q}[a];color=c=lime:${q}[b];color=c=blue:${q}[c];color=c=white:${q}[d];[a][b]hstack[top];[c][d]hstack[bottom];[top][bottom]vstack"
        PARENT_SCOPE)
endfunction()
