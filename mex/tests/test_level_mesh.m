function test_level_mesh()
  % levelMeshBuild: its refusals, then (with an X display for the render window) a sphere, two
  % blobs of which only the larger is kept, a volume without a surface, and shown windows after
  % hidden ones.
  refusals();
  if isempty(getenv('DISPLAY'))
    printf('test_level_mesh: skipped: no X display\n');
    return;
  end
  no_display_is_refused();
  sphere();
  larger_blob_only();
  no_surface();
  shown_after_hidden();
  printf('test_level_mesh: all passed\n');
end

function refusals()
  V = zeros(4, 4, 4);
  d = int32([4 4 4]);
  % {message, arguments...}
  cases = {
    'levelMeshBuild needs at least three arguments.', {}
    'levelMeshBuild needs at least three arguments.', {V, d}
    'volume must be a real double array.', {single(V), d, 0}
    'volume must be a real double array.', {complex(V, 1), d, 0}
    'dims must hold the three sizes of the volume.', {V, int32([4 4]), 0}
    'dims must hold the three sizes of the volume.', {V, int32([4 4 -1]), 0}
    'dims must hold the three sizes of the volume.', {V, {4, 4, 4}, 0}
    'volume has fewer than prod(dims) elements.', {V, int32([4 4 5]), 0}
    'volume has fewer than prod(dims) elements.', {V(:, :, 1:3), d, 0}
    'level must be a number.', {V, d, []}
    'level must be a number.', {V, d, 'a'}
    'show must be a number.', {V, d, 0, []}
  };
  for c = 1:rows(cases)
    expect_error('levelMeshBuild', cases{c, 1}, cases{c, 2}{:});
  end
end

function no_display_is_refused()
  display = getenv('DISPLAY');
  unsetenv('DISPLAY');
  try
    expect_error('levelMeshBuild', 'levelMeshBuild needs an X display for its render window.', ...
                 zeros(4, 4, 4), int32([4 4 4]), 0);
  catch err
    setenv('DISPLAY', display);
    rethrow(err);
  end
  setenv('DISPLAY', display);
end

% Value R - distance to centre c on a grid of size n (voxel coordinates from 0).
function V = ball(n, c, R)
  [x, y, z] = ndgrid(0:n(1) - 1, 0:n(2) - 1, 0:n(3) - 1);
  V = R - sqrt((x - c(1)).^2 + (y - c(2)).^2 + (z - c(3)).^2);
end

% A closed surface of one piece: faces index existing vertices, every vertex is used, every
% edge has exactly two faces, and V - E + F = 2.
function check_closed_sphere(label, mesh)
  v = mesh.vertices;
  f = mesh.faces;
  expect_class([label ' vertices'], v, 'double');
  expect_class([label ' faces'], f, 'double');
  if columns(v) != 3 || columns(f) != 3 || rows(f) < 100
    error('%s: vertices %s, faces %s', label, mat2str(size(v)), mat2str(size(f)));
  end
  if any(f(:) != round(f(:))) || min(f(:)) < 1 || max(f(:)) > rows(v)
    error('%s: face indices outside 1..%d', label, rows(v));
  end
  if numel(unique(f(:))) != rows(v)
    error('%s: unused vertices', label);
  end
  edges = sort([f(:, [1 2]); f(:, [2 3]); f(:, [3 1])], 2);
  [unique_edges, ~, which] = unique(edges, 'rows');
  if any(accumarray(which, 1) != 2)
    error('%s: an edge without exactly two faces', label);
  end
  euler = rows(v) - rows(unique_edges) + rows(f);
  if euler != 2
    error('%s: Euler characteristic %d', label, euler);
  end
end

function sphere()
  c = [19.3 20.1 18.7];
  R = 12;
  V = ball([40 40 40], c, R);
  mesh = levelMeshBuild(V, int32([40 40 40]), 0);
  check_closed_sphere('sphere', mesh);
  r = sqrt(sum((mesh.vertices - c) .^ 2, 2));
  % smoothing pulls the surface in a little
  if min(r) < R - 0.6 || max(r) > R + 0.2
    error('sphere: vertex radii %g..%g, expected near %g', min(r), max(r), R);
  end
  % show = 0 is the default: same window, same mesh
  if !isequal(mesh, levelMeshBuild(V, int32([40 40 40]), 0, 0))
    error('sphere: show = 0 gave another mesh');
  end
  % the level picks the surface: a smaller sphere inside the same volume
  inner = levelMeshBuild(V, int32([40 40 40]), 4);
  r = sqrt(sum((inner.vertices - c) .^ 2, 2));
  if min(r) < R - 4 - 0.8 || max(r) > R - 4 + 0.2
    error('sphere at level 4: vertex radii %g..%g', min(r), max(r));
  end
end

function larger_blob_only()
  n = [56 30 30];
  big = [16 15 15];
  small = [44 14.5 15.5];
  V = max(ball(n, big, 10), ball(n, small, 6));
  mesh = levelMeshBuild(V, int32(n), 0);
  check_closed_sphere('two blobs', mesh);
  r = sqrt(sum((mesh.vertices - big) .^ 2, 2));
  if min(r) < 9.4 || max(r) > 10.2
    error('two blobs: vertex distances to the larger blob %g..%g', min(r), max(r));
  end
end

function no_surface()
  mesh = levelMeshBuild(rand(6, 7, 8) - 2, int32([6 7 8]), 0);
  expect_near('no surface: vertices', mesh.vertices, zeros(0, 3));
  expect_near('no surface: faces', mesh.faces, zeros(0, 3));
  if !isequal(fieldnames(mesh), {'vertices'; 'faces'}) || !isequal(size(mesh), [1 1])
    error('no surface: not a 1 x 1 struct of vertices and faces');
  end
end

% Hidden windows, then a shown one, in rounds: the shown window's event loop once walked the
% interactors of the hidden windows after they were freed, and Octave died. The shown window is
% closed by the helper SULCAN_CLOSE_X_WINDOW names (ctest sets it) and gives the same mesh.
function shown_after_hidden()
  helper = getenv('SULCAN_CLOSE_X_WINDOW');
  if isempty(helper)
    printf('test_level_mesh: shown window not tried: SULCAN_CLOSE_X_WINDOW is not set\n');
    return;
  end
  if !exist(helper, 'file')
    error('shown after hidden: no helper %s to close the window (build mex_close_x_window)', helper);
  end
  LV = zeros(12, 12, 12);
  LV(4:9, 4:9, 4:9) = 1;
  for round = 1:3
    for k = 1:4
      hidden = levelMeshBuild(LV, int32(size(LV)), 0.5);
    end
    closer = system(sprintf('"%s" "Visualization Toolkit - OpenGL" 500 500 30', helper), ...
                    false, 'async');
    shown = levelMeshBuild(LV, int32(size(LV)), 0.5, 1);
    [~, status] = waitpid(closer);
    if WEXITSTATUS(status) != 0
      error('shown after hidden, round %d: the window was not found to close', round);
    end
    if rows(hidden.faces) < 12 || !isequal(shown, hidden)
      error('shown after hidden, round %d: the shown window gave another mesh', round);
    end
  end
end
