function bench_mesh_fair(datadir)
  % Smoothing passes per second of meshFairGap and meshFairBend on a closed mesh of 10^6
  % vertices (a noisy torus, 1000 x 1000 vertices, 2 * 10^6 faces). A call with one pass and a
  % call with six are timed; their difference over five is the time of a pass, without the
  % reading of the mesh and the writing of the results. Also times meshAdjacency on the mesh.
  % Prints one JSON line per measurement; DATADIR is not used (no peer reads these meshes).
  rand('seed', 1000); randn('seed', 1000);
  k = 1000;
  [u, v] = ndgrid(2 * pi * (0:k - 1) / k);
  r = 1 + 0.3 * cos(v);
  V = [r(:) .* cos(u(:)), r(:) .* sin(u(:)), 0.3 * sin(v(:))] + 0.002 * randn(k * k, 3);
  [i, j] = ndgrid(0:k - 1);
  at = @(a, b) 1 + mod(a, k) + k * mod(b, k);
  corners = [at(i(:), j(:)), at(i(:) + 1, j(:)), at(i(:) + 1, j(:) + 1), at(i(:), j(:) + 1)];
  F = [corners(:, [1 2 3]); corners(:, [1 3 4])];
  mesh = {F(:, 1), F(:, 2), F(:, 3), V(:, 1), V(:, 2), V(:, 3)};
  clear u v r i j corners

  repeats = 3;
  adjacency = Inf;
  for t = 1:repeats
    tic;
    Ne = meshAdjacency(mesh{:});
    adjacency = min(adjacency, toc);
  end
  printf('{"name": "mex_meshAdjacency_1e6", "seconds": %.9g, "vertices": %d}\n', adjacency, k * k);

  calls = {'meshFairGap', {[0.5 0.01]}; 'meshFairBend', {0.5, Ne}};
  for c = 1:rows(calls)
    one = Inf;
    six = Inf;
    for t = 1:repeats
      tic;
      [x, y, z] = feval(calls{c, 1}, mesh{:}, 1, calls{c, 2}{:});
      one = min(one, toc);
      tic;
      [x, y, z] = feval(calls{c, 1}, mesh{:}, 6, calls{c, 2}{:});
      six = min(six, toc);
    end
    if any(isnan([x; y; z]))
      error('bench_mesh_fair: %s gave NaN', calls{c, 1});
    end
    pass = (six - one) / 5;
    printf('{"name": "mex_%s_pass_1e6", "seconds": %.9g, "passes_per_second": %.4g, "call_of_one_pass": %.9g}\n', ...
           calls{c, 1}, pass, 1 / pass, one);
  end
end
