function bench_closest(datadir)
  % Times closestMatch on 10^5 and 10^6 searched points with 10^4 and 10^6 queries, on random
  % points and on the vertices of a marching-cubes sphere (grid-like: the points lie on the
  % edges of the voxel grid, many on the same planes). Writes every set as raw 3 x N doubles for
  % the nanoflann and cKDTree peers and prints one JSON line per measurement, with the best
  % processor time beside the best wall time (a machine shared by several builds distorts the
  % latter).
  rand('seed', 6);
  repeats = 3;
  for n = [1e5 1e6]
    for kind = {'random', 'grid'}
      kind = kind{1};
      if strcmp(kind, 'random')
        B = 100 * rand(3, n);
      else
        B = sphere_vertices(n, [0 0 0]);
      end
      write_raw(fullfile(datadir, sprintf('closest_%s_n%d_points.f64', kind, log10(n))), B);
      for m = [1e4 1e6]
        if strcmp(kind, 'random')
          A = 100 * rand(3, m);
        else
          % The vertices of a slightly larger sphere half a voxel off, as when one mesh is
          % matched to another.
          Q = sphere_vertices(1.02 * n, [0.5 0.25 0]);
          A = Q(:, randi(columns(Q), 1, m));
        end
        name = sprintf('closest_%s_n%d_m%d', kind, log10(n), log10(m));
        write_raw(fullfile(datadir, [name '_queries.f64']), A);
        best = Inf;
        cpu = Inf;
        for r = 1:repeats
          started = cputime;
          tic;
          [idx, d2] = closestMatch(A, B);
          best = min(best, toc);
          cpu = min(cpu, cputime - started);
        end
        printf('{"name": "mex_%s", "seconds": %.9g, "cpu_seconds": %.9g, "sum_d2": %.17g}\n', ...
               name, best, cpu, sum(d2));
      end
    end
  end
end

% The vertices marching cubes puts on a sphere of about n vertices around `shift` (in voxels):
% one on every grid edge whose ends lie on either side of the surface, placed by linear
% interpolation of |p|^2 - R^2 along the edge. A marching-cubes sphere of radius R has about
% 6 pi R^2 of them.
function P = sphere_vertices(n, shift)
  R = sqrt(n / (6 * pi));
  c = shift + [0.1234 0.2345 0.3456];   % no grid point on the surface
  P = zeros(3, 0);
  for axis = 1:3
    others = setdiff(1:3, axis);
    [u, v] = ndgrid(floor(c(others(1)) - R):ceil(c(others(1)) + R), ...
                    floor(c(others(2)) - R):ceil(c(others(2)) + R));
    rest = R^2 - (u(:) - c(others(1))).^2 - (v(:) - c(others(2))).^2;
    inside = rest > 0;
    u = u(inside); v = v(inside); rest = rest(inside);
    for side = [-1 1]
      s = c(axis) + side * sqrt(rest);   % the crossing along this axis
      i = floor(s);
      f = @(x) (x - c(axis)).^2 - rest;  % |p|^2 - R^2 along the line
      t = f(i) ./ (f(i) - f(i + 1));
      block = zeros(3, numel(i));
      block(axis, :) = i + t;
      block(others(1), :) = u;
      block(others(2), :) = v;
      P = [P block];
    end
  end
end

function write_raw(path, data)
  fid = fopen(path, 'wb');
  if fid < 0
    error('bench_closest: cannot write %s', path);
  end
  fwrite(fid, data, 'double');
  fclose(fid);
end
